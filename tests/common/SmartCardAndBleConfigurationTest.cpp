/*
 * Checks two fixed-capacity records that take a variable number of bytes: up to 1016 in the
 * smart-card one, up to 384 in the BLE one. Each is filled through its setters, then read back,
 * compared with copies or examined byte by byte. Refused input raises an OrvantaException, whose
 * message and origin are compared, and the state left behind is checked as well. There the two
 * differ: a refused smart-card blob can still replace the header, and a shorter one leaves old
 * bytes behind, while the BLE setter clears them.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "OrvantaException.h"
#include "ReaderBleConfiguration.h"
#include "SmartCardConfiguration.h"

namespace {

using VelCommon::BleDataType;
using VelCommon::BlobHeader;
using VelCommon::ReaderBleConfiguration;
using VelCommon::SmartCardConfiguration;

using Bytes = std::vector<uint8_t>;

// Values wrap at 256: with first = 1, index 255 holds 0 and index 256 holds 1 again. A shifted
// copy shows up this way, which a constant fill would hide.
Bytes Sequence(size_t count, uint8_t first = 1)
{
    Bytes bytes(count);
    for (size_t i = 0; i < count; ++i) {
        bytes[i] = static_cast<uint8_t>(first + i);
    }
    return bytes;
}

// Returns the exception's message, or an empty string when the input is accepted. The line output
// is written only on a throw, so after success it keeps the caller's value.
std::string SmartCardFailure(SmartCardConfiguration& config, BlobHeader const& header, Bytes const& data,
                             int* line = nullptr)
{
    try {
        config.SetConfiguration(header, data);
    } catch (OrvantaException const& e) {
        EXPECT_EQ(e.GetFile(), "SmartCardConfiguration");
        EXPECT_EQ(e.GetFunction(), "SetConfiguration");
        if (line != nullptr) {
            *line = e.GetLine();
        }
        return e.GetMessage();
    }
    return "";
}

// ---------------------------------------------------------------------------
// Smart-card configuration.

TEST(SmartCardConfigurationTest, BlobTypeMask)
{
    std::set<int> const accepted = {1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 14, 15, 18, 20, 21, 22, 23, 26, 27};
    for (int type = 0; type <= 255; ++type) {
        SCOPED_TRACE(type);
        // A new zeroed record for each type lets the BlobType of 0 after a refusal show that
        // nothing was stored.
        SmartCardConfiguration config{};
        BlobHeader const header{static_cast<uint8_t>(type), 0, 0, 0};
        int line = 0;
        std::string const failure = SmartCardFailure(config, header, {}, &line);
        if (accepted.count(type) != 0) {
            EXPECT_EQ(failure, "");
            EXPECT_EQ(config.Header.BlobType, type);
        } else {
            EXPECT_EQ(failure, "Invalid blob type for SmartCardConfiguration");
            EXPECT_EQ(line, 30);
            EXPECT_EQ(config.Header.BlobType, 0) << "a refused header is not stored";
        }
    }
}

TEST(SmartCardConfigurationTest, LengthAtAndPastTheMaximum)
{
    auto config = std::make_unique<SmartCardConfiguration>();
    BlobHeader const full{27, 0xA1, 1016, 0xB4};
    Bytes const data = Sequence(1016);
    EXPECT_EQ(SmartCardFailure(*config, full, data), "");
    EXPECT_EQ(static_cast<int>(config->Header.DataLength), 1016);
    EXPECT_EQ(config->Header.HeaderByte1, 0xA1);
    EXPECT_EQ(config->Header.HeaderByte4, 0xB4);
    EXPECT_EQ(config->GetData(), data);

    auto const before = std::make_unique<SmartCardConfiguration>(*config);
    int line = 0;
    // The header length of 1017 is one too many, tried with a matching payload, an empty one and
    // one of 1016 bytes. All three give the length message, so this check has to come before the
    // payload is compared with the header.
    for (Bytes const& payload : {Bytes(1017, 0), Bytes{}, Bytes(1016, 0)}) {
        EXPECT_EQ(SmartCardFailure(*config, BlobHeader{2, 0, 1017, 0}, payload, &line),
                  "Data length exceeds maximum blob size");
        EXPECT_EQ(line, 34);
        EXPECT_EQ(std::memcmp(config.get(), before.get(), sizeof(SmartCardConfiguration)), 0);
    }
}

TEST(SmartCardConfigurationTest, CountMismatchKeepsTheNewHeader)
{
    SmartCardConfiguration config{};
    config.SetConfiguration({1, 0, 4, 0}, {9, 9, 9, 9});
    int line = 0;
    // One byte too few and one too many for a header length of 10. The header is stored before the
    // counts are compared, so after the refusal DataLength says 10 while Data still starts with
    // the old bytes.
    for (size_t count : {9u, 11u}) {
        EXPECT_EQ(SmartCardFailure(config, {5, 0x11, 10, 0x22}, Bytes(count, 7), &line),
                  "Blob data length does not match with datalength in header");
        EXPECT_EQ(line, 39);
        EXPECT_EQ(config.Header.BlobType, 5);
        EXPECT_EQ(static_cast<int>(config.Header.DataLength), 10);
        EXPECT_EQ(config.Data[0], 9) << "the data is not copied";
    }
}

TEST(SmartCardConfigurationTest, ShorterBlobKeepsLaterBytes)
{
    SmartCardConfiguration config{};
    // The second call overwrites two bytes and leaves 3 and 4 from the first in place. GetData
    // hides them because it stops at DataLength.
    config.SetConfiguration({1, 0, 4, 0}, {1, 2, 3, 4}).SetConfiguration({1, 0, 2, 0}, {8, 9});
    EXPECT_EQ(Bytes(config.Data, config.Data + 4), (Bytes{8, 9, 3, 4}));
    EXPECT_EQ(config.GetData(), (Bytes{8, 9}));
}

TEST(SmartCardConfigurationTest, EqualityComparesHeaderAndBytesInUse)
{
    SmartCardConfiguration a{};
    a.SetConfiguration({4, 1, 3, 2}, {1, 2, 3});
    SmartCardConfiguration b = a;
    b.Data[3] = 0x55; // beyond the length
    EXPECT_TRUE(a == b);
    b.Data[2] = 0x55;
    EXPECT_TRUE(a != b);
    SmartCardConfiguration c = a;
    c.Header.HeaderByte4 = 3;
    EXPECT_TRUE(a != c);
}

TEST(SmartCardConfigurationTest, ReadsStayInsideTheDataWhateverTheLength)
{
    // A header as a host may hand it in: longer than the data area.
    auto a = std::make_unique<SmartCardConfiguration>();
    // Writing the field directly bypasses the check in SetConfiguration. GetData and the
    // comparison must then stop at 1016 bytes instead of following the length of 65535, yet still
    // include the last index, 1015.
    a->Header.DataLength = 0xFFFF;
    auto b = std::make_unique<SmartCardConfiguration>(*a);
    EXPECT_EQ(a->GetData().size(), 1016u);
    EXPECT_TRUE(*a == *b);
    b->Data[1015] = 1;
    EXPECT_TRUE(*a != *b);
}

// ---------------------------------------------------------------------------
// BLE configuration.

TEST(ReaderBleConfigurationTest, DataTypeValuesAndLayout)
{
    EXPECT_EQ(static_cast<int>(BleDataType::Data), 1);
    EXPECT_EQ(static_cast<int>(BleDataType::Key), 2);
    EXPECT_EQ(static_cast<int>(BleDataType::UnencryptedKey), 3);

    ReaderBleConfiguration config{};
    // 0x102 is 258 bytes, a length whose two bytes differ, so their order is visible. The data
    // starts at offset 3, with no padding after the length.
    config.SetBleDataType(BleDataType::UnencryptedKey).SetBleData(Sequence(0x102, 0x40));
    auto const* bytes = reinterpret_cast<uint8_t const*>(&config);
    EXPECT_EQ(bytes[0], 3);
    EXPECT_EQ(bytes[1], 0x02); // length, little-endian
    EXPECT_EQ(bytes[2], 0x01);
    EXPECT_EQ(bytes[3], 0x40);
}

TEST(ReaderBleConfigurationTest, DataAtAndPastTheMaximum)
{
    auto config = std::make_unique<ReaderBleConfiguration>();
    config->SetBleDataType(BleDataType::Key).SetBleData(Sequence(384));
    EXPECT_EQ(config->DataType, BleDataType::Key);
    EXPECT_EQ(static_cast<int>(config->DataLength), 384);
    EXPECT_EQ(config->GetBleData(), Sequence(384));

    auto const before = std::make_unique<ReaderBleConfiguration>(*config);
    try {
        // One byte over the maximum. The comparison with the earlier copy then shows that the
        // refusal changed neither type, length nor data.
        config->SetBleData(Bytes(385, 0));
        FAIL() << "expected a throw";
    } catch (OrvantaException const& e) {
        EXPECT_EQ(e.GetMessage(), "BLE data size (385) exceeds maximum allowed size (384)");
        EXPECT_EQ(e.GetFile(), "ReaderBleConfiguration");
        EXPECT_EQ(e.GetLine(), 49);
        EXPECT_EQ(e.GetFunction(), "SetBleData");
    }
    EXPECT_EQ(std::memcmp(config.get(), before.get(), sizeof(ReaderBleConfiguration)), 0);
}

TEST(ReaderBleConfigurationTest, SetBleDataClearsTheRest)
{
    ReaderBleConfiguration config{};
    // Filling with 0xEE first makes leftovers visible: after three new bytes the other 381 must be
    // zero.
    config.SetBleData(Bytes(384, 0xEE)).SetBleData({1, 2, 3});
    EXPECT_EQ(static_cast<int>(config.DataLength), 3);
    EXPECT_EQ(config.GetBleData(), (Bytes{1, 2, 3}));
    EXPECT_EQ(Bytes(config.Data + 3, config.Data + 384), Bytes(381, 0));
    config.SetBleData({});
    EXPECT_EQ(static_cast<int>(config.DataLength), 0);
    EXPECT_TRUE(config.GetBleData().empty());
}

TEST(ReaderBleConfigurationTest, EqualityComparesTypeLengthAndBytesInUse)
{
    ReaderBleConfiguration a{};
    a.SetBleDataType(BleDataType::Data).SetBleData({5, 6});
    ReaderBleConfiguration b = a;
    b.Data[2] = 0x77; // beyond the length
    EXPECT_TRUE(a == b);
    b.Data[1] = 0x77;
    EXPECT_TRUE(a != b);
    ReaderBleConfiguration c = a;
    c.SetBleDataType(BleDataType::UnencryptedKey);
    EXPECT_TRUE(a != c);
    ReaderBleConfiguration d = a;
    // The third byte is 0 in both records, since SetBleData cleared it, so the length alone makes
    // them differ.
    d.DataLength = 3;
    EXPECT_TRUE(a != d);
}

TEST(ReaderBleConfigurationTest, ReadsStayInsideTheDataWhateverTheLength)
{
    auto a = std::make_unique<ReaderBleConfiguration>();
    // The same bound as for the smart-card record, here 384 bytes with 383 as the last index
    // compared.
    a->DataLength = 0xFFFF;
    auto b = std::make_unique<ReaderBleConfiguration>(*a);
    EXPECT_EQ(a->GetBleData().size(), 384u);
    EXPECT_TRUE(*a == *b);
    b->Data[383] = 1;
    EXPECT_TRUE(*a != *b);
}

} // namespace
