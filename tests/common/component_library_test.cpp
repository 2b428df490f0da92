// Components served by a component library: registered, class registration included, without
// loading it; loaded by the first creation and only then; a library that cannot serve gives
// error 429 with the loader's reason.

#include <gtest/gtest.h>

#include <dlfcn.h>

#include "common/automation_error.h"
#include "common/component_registry.h"
#include "common/settings_store.h"
#include "support/temp_home.h"

using namespace zephra::common;

namespace {

// The test library, named as servers are registered: without the ".so".
const std::string kLibrary = ZEPHRA_TEST_COMPONENT_LIBRARY;
constexpr const char* kCounterClass = "{5A0C7E21-0000-4000-8000-000000000001}";

ComponentInfo Served(const std::string& progId, const std::string& classId, const std::string& server) {
  ComponentInfo info;
  info.progId = progId;
  info.classId = classId;
  info.serverPath = server;
  info.inProcess = true;
  return info;
}

std::string Stored(const std::string& path) {
  SettingsStore& store = SettingsStore::Current();
  const auto key = store.FindKey(SettingsStore::HiveRoot(Hive::ClassesRoot), path);
  return key ? store.GetValue(*key, "").value_or("(no value)") : std::string("(no key)");
}

bool TestLibraryLoaded() {
  void* handle = dlopen((kLibrary + ".so").c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (handle) dlclose(handle);
  return handle != nullptr;
}

AutomationError CreateFails(const std::string& progId) {
  try {
    ComponentRegistry::Instance().Create(progId);
  } catch (const AutomationError& e) {
    return e;
  }
  ADD_FAILURE() << progId << " was created";
  return AutomationError(0, "", "");
}

}  // namespace

class ComponentLibrary : public ::testing::Test {
 protected:
  void TearDown() override {
    for (const char* progId : {"ZepTest.Counter", "ZepTest.Second", "ZepTest.NotServed", "ZepTest.Broken"}) {
      ComponentRegistry::Instance().Unregister(progId);
    }
  }
  zephra::testing::TempHome home;
};

TEST_F(ComponentLibrary, IsLoadedByTheFirstCreationOnly) {
  ComponentRegistry& registry = ComponentRegistry::Instance();
  registry.RegisterLibraryComponent(Served("ZepTest.Counter", kCounterClass, kLibrary));
  registry.RegisterLibraryComponent(Served("ZepTest.Second", "{5A0C7E21-0000-4000-8000-000000000002}", kLibrary));
  registry.RegisterLibraryComponent(Served("ZepTest.NotServed", "{5A0C7E21-0000-4000-8000-000000000003}", kLibrary));

  // Registered and looked up without the library.
  EXPECT_TRUE(registry.IsRegistered("zeptest.counter"));
  EXPECT_EQ(Stored("ZepTest.Counter\\CLSID"), kCounterClass);
  EXPECT_EQ(Stored(std::string("CLSID\\") + kCounterClass + "\\InprocServer32"), kLibrary);
  EXPECT_FALSE(TestLibraryLoaded());

  const auto first = registry.Create("zeptest.counter");
  ASSERT_TRUE(first);
  EXPECT_TRUE(TestLibraryLoaded());
  const auto second = registry.Create("ZepTest.Counter");
  const auto other = registry.Create("ZepTest.Second");
  EXPECT_NE(first, second);
  // Each object tells how often the library's entry point ran: once, for all three.
  for (const auto& object : {first, second, other}) EXPECT_EQ(object->Get(0).ToLong(), 1);

  // A ProgID registered for the library that it does not serve: no second load either.
  const AutomationError e = CreateFails("ZepTest.NotServed");
  EXPECT_EQ(e.Number(), err::CannotCreateComponent);
  EXPECT_NE(e.Description().find("ZepTest.NotServed"), std::string::npos) << e.Description();
  EXPECT_NE(e.Description().find("does not serve"), std::string::npos) << e.Description();
  EXPECT_EQ(registry.Create("ZepTest.Counter")->Get(0).ToLong(), 1);
}

TEST_F(ComponentLibrary, ALibraryThatCannotServeGivesError429WithTheLoadersReason) {
  zephra::testing::TempDir dir;
  dir.Write("libbroken.so", "not a shared library\n");
  const struct {
    std::string server;
    std::string reason;  // part of the description
  } cases[] = {
      {dir.File("libmissing"), "libmissing.so: cannot open shared object file"},
      {dir.File("libbroken"), dir.File("libbroken.so") + ": "},
      // A real library without the entry point.
      {ZEPHRA_TEST_LIBRARY_WITHOUT_ENTRY, "zephra_register_components"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.server);
    ComponentRegistry::Instance().RegisterLibraryComponent(
        Served("ZepTest.Broken", "{5A0C7E21-0000-4000-8000-000000000004}", c.server));
    for (int attempt = 0; attempt < 2; ++attempt) {
      const AutomationError e = CreateFails("ZepTest.Broken");
      EXPECT_EQ(e.Number(), err::CannotCreateComponent);
      EXPECT_EQ(e.Description().rfind("Cannot create component: ZepTest.Broken (", 0), 0u) << e.Description();
      EXPECT_NE(e.Description().find(c.reason), std::string::npos) << e.Description();
    }
    EXPECT_TRUE(ComponentRegistry::Instance().IsRegistered("ZepTest.Broken"));
  }
}
