#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <new>
#include <string>

#include "ProtocolTypes.h"
#include "commands/ProtocolRecords.h"

namespace {

// A record built where stale bytes lie must come out all zero: the facade
// hands default-built records to the reader layer, which copies them to
// callers as they are.
template <class T>
class ProtocolRecordDefaultTest : public ::testing::Test {};

using Records = ::testing::Types<VelProtocol::LuidResponseInformation, VelProtocol::QueuedIdInformation,
                                 VelProtocol::ActiveConfigurationInformation,
                                 VelProtocol::TransparentModeStatusInformation, VelProtocol::MifareWriterStatus,
                                 VelProtocol::MifareWriterKeyInformation, VelProtocol::MifareWriterAidInformation,
                                 VelProtocol::MifareWriterFileInformation, VelProtocol::CardAnalyzerData,
                                 VelProtocol::BleConfiguration, VelProtocol::CardReadPayload,
                                 InstalledHardwareInformation>;
// Named by position, as gtest does by default; given explicitly because the
// macro without a name generator is a pedantic warning under clang.
struct RecordsNames {
    template <class T>
    static std::string GetName(int index)
    {
        return std::to_string(index);
    }
};
TYPED_TEST_SUITE(ProtocolRecordDefaultTest, Records, RecordsNames);

TYPED_TEST(ProtocolRecordDefaultTest, DefaultConstructionZeroesEveryByte)
{
    alignas(TypeParam) unsigned char storage[sizeof(TypeParam)];
    std::memset(storage, 0xA5, sizeof storage);

    auto* record = new (storage) TypeParam;

    unsigned char bytes[sizeof(TypeParam)];
    std::memcpy(bytes, record, sizeof bytes);
    for (size_t i = 0; i < sizeof bytes; ++i) {
        EXPECT_EQ(bytes[i], 0) << "byte " << i;
    }
    record->~TypeParam();
}

} // namespace
