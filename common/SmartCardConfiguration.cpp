/*
 * Holds one typed blob as a header and a fixed buffer, of which only the first Header.DataLength
 * bytes count. SetConfiguration checks type and length on the way in; GetData and the comparison
 * read back through InUse.
 */
#include "SmartCardConfiguration.h"

#include <algorithm>
#include <cstring>

#include "OrvantaException.h"

namespace VelCommon {

namespace {

// Bit n set: blob type n is accepted (types 0 to 27; nothing from 28 up).
constexpr uint32_t kAcceptedBlobTypes = 0x0CF4CFF6u;
constexpr uint32_t kBlobTypeLimit = 28;

// The cap keeps readers within MaxDataLength whatever length the header holds.
size_t InUse(uint16_t dataLength)
{
    return std::min<size_t>(dataLength, SmartCardConfiguration::MaxDataLength);
}

// The mask ends in 0x6, so types 1 and 2 pass while 0 and 3 do not.
bool IsAcceptedBlobType(uint8_t blobType)
{
    // The range is tested first: shifting by 32 or more is undefined.
    return blobType < kBlobTypeLimit && ((kAcceptedBlobTypes >> blobType) & 1u) != 0;
}

} // namespace

SmartCardConfiguration& SmartCardConfiguration::SetConfiguration(BlobHeader const& header,
                                                                  std::vector<uint8_t> const& data)
{
    if (!IsAcceptedBlobType(header.BlobType)) {
        throw OrvantaException("Invalid blob type for SmartCardConfiguration", "SmartCardConfiguration", 30,
                               "SetConfiguration");
    }
    uint16_t const length = header.DataLength;
    if (length > MaxDataLength) {
        throw OrvantaException("Data length exceeds maximum blob size", "SmartCardConfiguration", 34,
                               "SetConfiguration");
    }
    Header = header;
    if (data.size() != length) {
        throw OrvantaException("Blob data length does not match with datalength in header", "SmartCardConfiguration",
                               39, "SetConfiguration");
    }
    // An empty vector may have a null data(), which memcpy must not get even for zero bytes. Bytes
    // of Data past the new length keep their earlier contents.
    if (!data.empty()) {
        std::memcpy(Data, data.data(), data.size());
    }
    return *this;
}

std::vector<uint8_t> SmartCardConfiguration::GetData() const
{
    return std::vector<uint8_t>(Data, Data + InUse(Header.DataLength));
}

bool SmartCardConfiguration::operator==(SmartCardConfiguration const& other) const
{
    if (std::memcmp(&Header, &other.Header, sizeof(BlobHeader)) != 0) {
        return false;
    }
    // The headers are equal here, so one length serves both buffers; leftovers beyond it do not
    // affect the result.
    return std::memcmp(Data, other.Data, InUse(Header.DataLength)) == 0;
}

bool SmartCardConfiguration::operator!=(SmartCardConfiguration const& other) const
{
    return !(*this == other);
}

} // namespace VelCommon
