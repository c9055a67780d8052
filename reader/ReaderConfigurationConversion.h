#pragma once

#include "LedConfiguration.h"
#include "ReaderConfigurationStruct.h"
#include "ReaderMetadataStruct.h"
#include "commands/ReaderConfiguration.h"

/// The conversions between a reader configuration as host applications see it
/// (the flat record, in milliseconds and parity totals) and as the reader
/// stores it (five configuration blocks), and between block 3 and the LED
/// settings. Pure functions: they talk to no reader and keep no state.
namespace Vel {

/// The five blocks for a flat record: bytes and flags copied unchanged, times
/// divided by their block unit (50 ms for data hold and lock-out, 4 ms for key
/// press and release, remainder dropped), each parity total split into the
/// block 1 count (at most 15) and the block 4 large count (the rest). The
/// legacy bit-stream time-out and the USB boot flag have no block member and
/// are not sent; the reserved members get their fixed values. The four block 2
/// capability members are 0 here: they come from the reader's metadata
/// (WriteBlock2CapabilityMembers), never from the flat record.
/// Throws OrvantaException, naming the field, for a time above what the flat
/// record's setters accept, since its block value would not fit in a byte.
VelProtocol::ReaderConfiguration ToReaderConfigurationBlocks(VelCommon::ReaderConfiguration const& flat);

/// Stores the metadata's block 2 capability flags (reverse all bytes, ASCII
/// extended, extended mode, Talvern mode) in the block, as gathered from the
/// reader.
void WriteBlock2CapabilityMembers(ReaderMetadataStruct const& metadata, VelProtocol::ReaderConfigurationBlock2& block2);

/// ToReaderConfigurationBlocks followed by WriteBlock2CapabilityMembers.
VelProtocol::ReaderConfiguration ToReaderConfigurationBlocks(VelCommon::ReaderConfiguration const& flat,
                                                             ReaderMetadataStruct const& metadata);

/// Fills the flat record from the blocks through its checked setters, field by
/// field in record order: flags read as "not 0", times multiplied by their
/// unit, parity totals summed in 32 bits; then the card-gone characters and
/// the leading and trailing characters through the record's add operations.
/// The record is not cleared first: the legacy time-out and the USB boot flag
/// keep their values, and the characters are added to those already held, so
/// callers pass a cleared record. Leading and trailing counts that reach past
/// the block's three characters stop at them. A value that a setter refuses
/// throws that setter's OrvantaException; the fields set before it stay set.
void FillReaderConfigurationFromBlocks(VelProtocol::ReaderConfiguration const& blocks,
                                       VelCommon::ReaderConfiguration& flat);

/// The LED settings block 3 holds: mode 0 and not enabled while software LED
/// control is off, else mode 1 to 4 by the red and green flags.
LedConfiguration ToLedConfiguration(VelProtocol::ReaderConfigurationBlock3 const& block3);

/// Writes the LED settings into block 3 as read from the reader: Enabled 1
/// turns software LED control on and sets the LEDs by mode 1 to 4 (any other
/// mode leaves them as read); any other Enabled turns the control off and
/// leaves the LEDs. Every other member stays as read.
void ApplyLedConfiguration(LedConfiguration const& led, VelProtocol::ReaderConfigurationBlock3& block3);

} // namespace Vel
