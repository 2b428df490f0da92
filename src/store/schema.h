#pragma once
// The result store's tables on the server, versioned: every step that changed them is kept,
// and a store is brought up to date by running the steps it has not had yet, in one
// transaction per step under an advisory lock, so stations that start together migrate once.

#include <string>

namespace zephra::store {

class PgConnection;

// The version this program writes and reads.
inline constexpr int kSchemaVersion = 2;

// The version the store holds; 0 for an empty database.
int SchemaVersion(PgConnection& c);
// Brings the store to `target` (the current version by default), creating it when empty.
// Returns the version it had before. Raises PgError when the store is newer than this program
// knows or a step fails (that step leaves nothing behind).
int MigrateSchema(PgConnection& c, int target = kSchemaVersion);

}  // namespace zephra::store
