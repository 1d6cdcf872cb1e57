/*
 * Turns a restaurant record or one integer into bytes, hands them to the engine's save-file layer,
 * and turns them back on load. Saving passes the payload with its kind tag and a check function to
 * WriteSaveFile, then counts the outcome in a static shared by both overloads. Loading passes the
 * same tag and check to ReadSaveFile, decodes the payload and, for a record, clamps its values.
 * Encoder and decoder find fields by position alone, so they must list them in the same order.
 */
#include "game/core/SaveSystem.h"

#include "engine/core/Log.h"
#include "engine/platform/Bytes.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/SaveFile.h"

#include <algorithm>
#include <cstdint>

namespace game {

namespace {

// Kind tags keep a record file from being read as an integer file and the other way round.
constexpr std::string_view RecordKind = "REST";
constexpr std::string_view IntegerKind = "INT ";

void LogLoad() {
    engine::Log::Info(engine::DataFolder::Path() + "   save");
}

// The payload carries no field names or version. A field added here and in DecodeRecord therefore
// makes records written earlier fail to decode, and they load as no record.
std::vector<uint8_t> EncodeRecord(const RestaurantData& data) {
    engine::ByteWriter writer;
    writer.WriteString(data.RestaurantID);
    writer.WriteInt64(data.Money);
    for (int32_t level :
         {data.EmployeeSpeed, data.EmployeeCapacity, data.EmployeeAmount, data.PlayerSpeed,
          data.PlayerCapacity, data.Profit, data.UnlockCount, data.PaidAmount}) {
        writer.WriteInt32(level);
    }
    writer.WriteBool(data.IsUnlocked);
    return writer.Data();
}

SaveSystem::Stats& MutableStats() {
    static SaveSystem::Stats stats;
    return stats;
}

// Passes the result through so that it can wrap the write call. `saves` counts attempts, failed
// ones included: three writes of which one fails give saves 3 and failures 1.
bool Counted(bool saved) {
    ++MutableStats().saves;
    if (!saved) {
        ++MutableStats().failures;
    }
    return saved;
}

// Ranges are not looked at here: a record that is well formed but holds a level of -3 decodes, and
// ClampToRanges corrects it afterwards.
std::optional<RestaurantData> DecodeRecord(std::span<const uint8_t> payload) {
    engine::ByteReader reader(payload);
    // Placeholder values: the reads below replace every field, and a record that fails part way is
    // dropped whole.
    RestaurantData data("", 0);
    bool ok = reader.ReadString(data.RestaurantID) && reader.ReadInt64(data.Money);
    for (int32_t* level :
         {&data.EmployeeSpeed, &data.EmployeeCapacity, &data.EmployeeAmount, &data.PlayerSpeed,
          &data.PlayerCapacity, &data.Profit, &data.UnlockCount, &data.PaidAmount}) {
        // Once a read has failed, `ok` stays false and short-circuits the remaining reads.
        ok = ok && reader.ReadInt32(*level);
    }
    // Bytes left over count as failure too, so a longer payload with a matching start is not taken
    // for a record.
    ok = ok && reader.ReadBool(data.IsUnlocked) && reader.AtEnd();
    if (!ok) {
        return std::nullopt;
    }
    return data;
}

// Runs the complete decode and discards the result, so the check accepts exactly what LoadData can
// decode later.
bool IsRecord(std::span<const uint8_t> payload, std::string& reason) {
    if (!DecodeRecord(payload)) {
        reason = "the checksum holds but the contents are not a restaurant record";
        return false;
    }
    return true;
}

bool IsInteger(std::span<const uint8_t> payload, std::string& reason) {
    engine::ByteReader reader(payload);
    int32_t value = 0;
    if (!reader.ReadInt32(value) || !reader.AtEnd()) {
        reason = "the checksum holds but the contents are not one integer";
        return false;
    }
    return true;
}

// Brings `value` into [low, high]; notes the change for the record's one warning.
template <class T>
void Clamp(T& value, T low, T high, const char* name, std::string& changes) {
    // A Profit of -3 becomes 0 and adds "Profit -3 to 0" to the list; a value already in range
    // adds nothing.
    const T clamped = std::clamp(value, low, high);
    if (clamped != value) {
        changes += std::string(changes.empty() ? "" : ", ") + name + " " + std::to_string(value) +
                   " to " + std::to_string(clamped);
        value = clamped;
    }
}

// A valid file can still hold values no play could reach (edited, or from a faulty build):
// they would hire millions of employees or overflow the balance, so they are clamped.
void ClampToRanges(RestaurantData& data, const std::string& path) {
    std::string changes;
    // The type argument is spelled out because the literal 0 is an int and would clash with the
    // 64-bit Money in deduction.
    Clamp<int64_t>(data.Money, 0, MaxMoney, "Money", changes);
    Clamp<int32_t>(data.EmployeeSpeed, 0, MaxUpgradeLevel, "EmployeeSpeed", changes);
    Clamp<int32_t>(data.EmployeeCapacity, 0, MaxUpgradeLevel, "EmployeeCapacity", changes);
    Clamp<int32_t>(data.EmployeeAmount, 0, MaxUpgradeLevel, "EmployeeAmount", changes);
    Clamp<int32_t>(data.PlayerSpeed, 0, MaxUpgradeLevel, "PlayerSpeed", changes);
    Clamp<int32_t>(data.PlayerCapacity, 0, MaxUpgradeLevel, "PlayerCapacity", changes);
    Clamp<int32_t>(data.Profit, 0, MaxUpgradeLevel, "Profit", changes);
    // These two have no upper limit but that of their type, so only negative values change.
    Clamp<int32_t>(data.UnlockCount, 0, INT32_MAX, "UnlockCount", changes);
    Clamp<int32_t>(data.PaidAmount, 0, INT32_MAX, "PaidAmount", changes);
    if (!changes.empty()) {
        engine::Log::Warning("Save file " + path + " holds values out of range; clamped " +
                             changes + " and kept the rest");
    }
}

// The payload of a loaded copy (the file or its backup), or nothing.
std::optional<std::vector<uint8_t>> ReadPayload(const std::string& fileName, std::string_view kind,
                                                const engine::SavePayloadCheck& check) {
    engine::SaveFileReadResult result =
        engine::ReadSaveFile(SaveSystem::PathOf(fileName), kind, check);
    using Status = engine::SaveFileReadResult::Status;
    // A payload recovered from the backup is used like one from the main file; any other status
    // means there is nothing to load.
    if (result.status == Status::Loaded || result.status == Status::RecoveredFromBackup) {
        return std::move(result.payload);
    }
    return std::nullopt;
}

}  // namespace

SaveSystem::Stats SaveSystem::RunStats() {
    return MutableStats();
}

std::string SaveSystem::PathOf(const std::string& fileName) {
    return engine::DataFolder::Path() + "/" + fileName + ".dat";
}

// Values are written as they are; clamping happens only on load.
bool SaveSystem::SaveData(const RestaurantData& data, const std::string& fileName) {
    return Counted(
        engine::WriteSaveFile(PathOf(fileName), RecordKind, EncodeRecord(data), IsRecord));
}

bool SaveSystem::SaveData(int32_t value, const std::string& fileName) {
    engine::ByteWriter writer;
    writer.WriteInt32(value);
    return Counted(engine::WriteSaveFile(PathOf(fileName), IntegerKind, writer.Data(), IsInteger));
}

// Clamping changes only the returned copy, so the file keeps its old values, and each load warns
// again, until the record is next saved.
template <>
std::optional<RestaurantData> SaveSystem::LoadData<RestaurantData>(const std::string& fileName) {
    LogLoad();
    std::optional<std::vector<uint8_t>> payload = ReadPayload(fileName, RecordKind, IsRecord);
    if (!payload) {
        return std::nullopt;
    }
    std::optional<RestaurantData> data = DecodeRecord(*payload);
    if (data) {
        ClampToRanges(*data, PathOf(fileName));
    }
    return data;
}

// A result of 0 can mean a stored 0 or no usable file. A caller that must tell them apart has to
// look for the file itself, as MainMenuManager::Start does.
template <>
int32_t SaveSystem::LoadData<int32_t>(const std::string& fileName) {
    LogLoad();
    std::optional<std::vector<uint8_t>> payload = ReadPayload(fileName, IntegerKind, IsInteger);
    if (!payload) {
        return 0;
    }
    engine::ByteReader reader(*payload);
    int32_t value = 0;
    reader.ReadInt32(value);  // checked by IsInteger
    return value;
}

}  // namespace game
