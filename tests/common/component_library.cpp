// A component library for the registry's tests: it serves "ZepTest.Counter", whose objects
// tell how often the library's entry point ran in this process, and "ZepTest.Second". It links
// nothing of the suite; the test program that loads it provides the registry.

#include "common/component_registry.h"

namespace {

int entryCalls = 0;

class Counter : public zephra::common::Dispatch {
 public:
  std::string TypeName() const override { return "Counter"; }
  zephra::common::Variant Invoke(zephra::common::DispId, zephra::common::InvokeKind, zephra::common::Args&) override {
    return zephra::common::Variant(static_cast<int32_t>(entryCalls));
  }
  std::optional<zephra::common::DispId> IdOfName(std::string_view) const override { return 0; }
};

}  // namespace

extern "C" __attribute__((visibility("default"))) void zephra_register_components() {
  ++entryCalls;
  for (const char* progId : {"ZepTest.Counter", "ZepTest.Second"}) {
    zephra::common::ComponentInfo info;
    info.progId = progId;
    info.classId = std::string(progId) == "ZepTest.Counter" ? "{5A0C7E21-0000-4000-8000-000000000001}"
                                                            : "{5A0C7E21-0000-4000-8000-000000000002}";
    info.inProcess = true;
    zephra::common::ComponentRegistry::Instance().Register(info, [] { return std::make_shared<Counter>(); }, false);
  }
}
