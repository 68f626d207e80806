#pragma once
// Local recovery: the listing record of a recovery copy and the snapshot
// that one generation of a record holds on disk.
#include <cstdint>
#include <string>

#include "doc/json/document_json.h"

namespace folimo::engine::recovery {

// One recovery copy as listed: its record id, the document's display name and
// the UTC time of the snapshot.
struct RecoveryInfo {
  std::string id;
  std::string name;
  std::string savedAt;
  bool operator==(const RecoveryInfo&) const = default;
};

inline constexpr uint32_t kSnapshotVersion = 1;

// One generation of a record.
struct Snapshot {
  uint32_t version = kSnapshotVersion;
  RecoveryInfo info;
  uint64_t generation = 0;
  doc::Document document;
};

inline constexpr json::FieldInfo<RecoveryInfo> kRecoveryInfoFields[] = {
    json::field<&RecoveryInfo::id>("id", json::Need::Required),
    json::field<&RecoveryInfo::name>("name", json::Need::Required),
    json::field<&RecoveryInfo::savedAt>("savedAt", json::Need::Required),
};
inline json::RecordInfo<RecoveryInfo> json_record(const RecoveryInfo*) { return {"RecoveryInfo", kRecoveryInfoFields}; }

inline constexpr json::FieldInfo<Snapshot> kSnapshotFields[] = {
    json::field<&Snapshot::version>("version", json::Need::Required),
    json::field<&Snapshot::info>("info", json::Need::Required),
    json::field<&Snapshot::generation>("generation", json::Need::Required),
    json::field<&Snapshot::document>("document", json::Need::Required),
};
inline json::RecordInfo<Snapshot> json_record(const Snapshot*) { return {"Snapshot", kSnapshotFields}; }
inline Snapshot json_default(const Snapshot*) { return Snapshot{kSnapshotVersion, {}, 0, doc::Document::make()}; }

// 32 ASCII hexadecimal digits, either case.
bool is_record_id(std::string_view id);

}  // namespace folimo::engine::recovery
