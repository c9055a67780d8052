/*
 * Checks an extended configuration and its hash data as a whole, then hands both to the command
 * for the protocol in use. The visitor keeps its own copies, so the caller's records may change or
 * go away after construction. Validation moves from the header to the field entries and
 * separators, summing the encoded size on the way, and ends with the size limits, application data
 * and hash state; the first breach throws. Both supported protocols validate before building their
 * command, so a rejected configuration never reaches the transport.
 */
#include "visitors/SetExtendedConfigurationVisitor.h"

#include <fmt/format.h>

#include "commands/ProtocolException.h"
#include "commands/SetExtendedConfigurationWithFeatureReportProtocol.h"
#include "commands/SetExtendedConfigurationWithSerialBinaryProtocol.h"
#include "visitors/CommandVisitor.h"

namespace VelProtocol {

SetExtendedConfigurationVisitor::SetExtendedConfigurationVisitor(VelCommon::ExtendedConfiguration const& configuration,
                                                                 VelCommon::HashData const& hashData)
    : configuration_(configuration)
    , hashData_(hashData)
{
}

SetExtendedConfigurationVisitor::~SetExtendedConfigurationVisitor() = default;

void SetExtendedConfigurationVisitor::ValidateArguments() const
{
    VelCommon::FieldSeparatorDataHeader const& header = configuration_.Header;
    // Must run before the loops, which index the entry arrays by this header's counts.
    header.Validate();

    // The header check bounds both counts by the entry arrays.
    int const maxBitCount = configuration_.AppData.MaxBitCount;
    for (int i = 0; i < header.FieldEntryCount; ++i) {
        VelCommon::FieldEntry const& field = configuration_.FieldEntries[i];
        field.Validate();
        // A field may end exactly at the limit: with a MaxBitCount of 64, start 60 and count 4
        // pass, while start 60 and count 5 throw.
        if (static_cast<int>(field.StartingBitPosition) + static_cast<int>(field.BitCountOfField) > maxBitCount) {
            throw ProtocolException(
                "Sum of BitCountOfField and StartingBitPosition must be less than maximum bit count defined in "
                "Application Data",
                "SetExtendedConfigurationVisitor", 25, "ValidateArguments");
        }
    }

    // Starts with the fixed part, the header plus both entry tables, all in bytes; the separator
    // loop adds the characters.
    int totalSize = header.HeaderSize + header.FieldEntrySize * header.FieldEntryCount
                    + header.SeparatorEntrySize * header.SeparatorEntryCount;
    int expectedOffset = 0;
    for (int i = 0; i < header.SeparatorEntryCount; ++i) {
        VelCommon::SeparatorEntry const& separator = configuration_.SeparatorEntries[i];
        separator.Validate();
        // Separators must be in order, without gaps or overlaps, and the first must have offset 0.
        // If it holds 3 characters of 2 bytes, the second must have offset 6. The message numbers
        // entries from 1.
        if (separator.ByteOffset != expectedOffset) {
            throw ProtocolException(fmt::format("ByteOffset specified for separator entry {} is {}, which should be {}",
                                                i + 1, separator.ByteOffset, expectedOffset),
                                    "SetExtendedConfigurationVisitor", 36, "ValidateArguments");
        }
        // Advances the size and the next offset together; offsets count from the start of the
        // character data, not from the header.
        int const characterBytes = separator.CharacterSize * separator.VirtualCharacterCount;
        totalSize += characterBytes;
        expectedOffset += characterBytes;
    }

    // MaxStorageSize is taken in units of 8 bytes, so a value of 8 allows 64 bytes here. The fixed
    // room tested next applies however large that value is.
    if (totalSize > header.MaxStorageSize * 8) {
        throw ProtocolException(
            "The total size of the Extended Configuration exceeds the maximum storage size defined in the header",
            "SetExtendedConfigurationVisitor", 44, "ValidateArguments");
    }
    // The image always ends with the application data, written over its last
    // two bytes; an encoding reaching into them would reach the reader with
    // its final characters replaced, or cut off while the header still
    // counts them.
    constexpr int kRoomBeforeApplicationData = static_cast<int>(VelCommon::ExtendedConfiguration::ImageSize
                                                                - VelCommon::ApplicationData::WireSize);
    // With a 128-byte image and 2 bytes of application data, 126 bytes pass and 127 throw.
    if (totalSize > kRoomBeforeApplicationData) {
        throw ProtocolException(
            fmt::format("The Extended Configuration needs {} bytes for its header, entries and characters, but only {} "
                        "bytes fit in front of the Application Data",
                        totalSize, kRoomBeforeApplicationData),
            "SetExtendedConfigurationVisitor", 48, "ValidateArguments");
    }

    configuration_.AppData.Validate();
    ThrowProtocolExceptionForPropertyOutOfRange("VelCommon::HashData::EnhanceSecurityFirmwareState",
                                                hashData_.EnhanceSecurityFirmwareState, 0, 1);
}

void SetExtendedConfigurationVisitor::Visit(FeatureReportProtocol& /*protocol*/, VelTransport::Transport& transport)
{
    ValidateArguments();
    SetExtendedConfigurationWithFeatureReportProtocol command(configuration_, hashData_);
    command.Execute(transport);
}

void SetExtendedConfigurationVisitor::Visit(Kly36Protocol& /*protocol*/, VelTransport::Transport& /*transport*/)
{
    // Thrown without validating, so even a correct configuration is refused here.
    throw ProtocolException("This command is not yet supported with the KLY36 Protocol",
                            "SetExtendedConfigurationVisitor", 90, "Visit");
}

void SetExtendedConfigurationVisitor::Visit(SerialBinaryProtocol& /*protocol*/, VelTransport::Transport& transport)
{
    ValidateArguments();
    SetExtendedConfigurationWithSerialBinaryProtocol command(configuration_, hashData_);
    command.Execute(transport);
    // Needs the reply to Execute, so it must stay after it.
    command.ValidateResponse();
}

} // namespace VelProtocol
