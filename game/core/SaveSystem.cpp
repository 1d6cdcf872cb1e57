#include "game/core/SaveSystem.h"

#include "engine/core/Log.h"
#include "engine/platform/Bytes.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/SaveFile.h"

namespace game {

namespace {

// Kind tags keep a record file from being read as an integer file and the other way round.
constexpr std::string_view RecordKind = "REST";
constexpr std::string_view IntegerKind = "INT ";

void LogLoad() {
    engine::Log::Info(engine::DataFolder::Path() + "   save");
}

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

std::optional<RestaurantData> DecodeRecord(std::span<const uint8_t> payload) {
    engine::ByteReader reader(payload);
    RestaurantData data("", 0);
    bool ok = reader.ReadString(data.RestaurantID) && reader.ReadInt64(data.Money);
    for (int32_t* level :
         {&data.EmployeeSpeed, &data.EmployeeCapacity, &data.EmployeeAmount, &data.PlayerSpeed,
          &data.PlayerCapacity, &data.Profit, &data.UnlockCount, &data.PaidAmount}) {
        ok = ok && reader.ReadInt32(*level);
    }
    ok = ok && reader.ReadBool(data.IsUnlocked) && reader.AtEnd();
    if (!ok) {
        return std::nullopt;
    }
    return data;
}

// The payload of a valid file, or nothing when the file is missing or unusable.
std::optional<std::vector<uint8_t>> ReadPayload(const std::string& fileName,
                                                std::string_view kind) {
    engine::SaveFileReadResult result = engine::ReadSaveFile(SaveSystem::PathOf(fileName), kind);
    using Status = engine::SaveFileReadResult::Status;
    if (result.status == Status::Loaded || result.status == Status::RecoveredFromBackup) {
        return std::move(result.payload);
    }
    return std::nullopt;
}

}  // namespace

std::string SaveSystem::PathOf(const std::string& fileName) {
    return engine::DataFolder::Path() + "/" + fileName + ".dat";
}

bool SaveSystem::SaveData(const RestaurantData& data, const std::string& fileName) {
    return engine::WriteSaveFile(PathOf(fileName), RecordKind, EncodeRecord(data));
}

bool SaveSystem::SaveData(int32_t value, const std::string& fileName) {
    engine::ByteWriter writer;
    writer.WriteInt32(value);
    return engine::WriteSaveFile(PathOf(fileName), IntegerKind, writer.Data());
}

template <>
std::optional<RestaurantData> SaveSystem::LoadData<RestaurantData>(const std::string& fileName) {
    LogLoad();
    std::optional<std::vector<uint8_t>> payload = ReadPayload(fileName, RecordKind);
    if (!payload) {
        return std::nullopt;
    }
    std::optional<RestaurantData> data = DecodeRecord(*payload);
    if (!data) {
        // The checksum held, so this is a record of a layout we do not know: keep it aside
        // rather than overwrite it at the next save.
        std::string error;
        std::string aside = engine::MoveCorruptFileAside(PathOf(fileName), error);
        engine::Log::Warning("Save file " + PathOf(fileName) +
                             " holds a restaurant record this version cannot read; " +
                             (aside.empty() ? error : "moved it to " + aside) +
                             "; starting that restaurant afresh.");
    }
    return data;
}

template <>
int32_t SaveSystem::LoadData<int32_t>(const std::string& fileName) {
    LogLoad();
    std::optional<std::vector<uint8_t>> payload = ReadPayload(fileName, IntegerKind);
    if (!payload) {
        return 0;
    }
    engine::ByteReader reader(*payload);
    int32_t value = 0;
    if (!reader.ReadInt32(value) || !reader.AtEnd()) {
        engine::Log::Warning("Save file " + PathOf(fileName) +
                             " does not hold one integer; using 0.");
        return 0;
    }
    return value;
}

}  // namespace game
