/*
 * Runs one table entry per input.
 */
#include "support/CommandRun.h"

namespace VelFuzz {

void RunCommandTable(std::vector<CommandEntry> const& table, VelCommon::ProtocolType protocolType,
                     uint8_t const* data, size_t size)
{
    // The modulus below would divide by zero.
    if (table.empty()) {
        return;
    }
    FuzzInput input(data, size);
    CommandEntry const& entry = table[input.U8() % table.size()];
    // Holds the same input, so replies start where argument reading stopped.
    FuzzTransport transport(protocolType, input);
    entry.run(input, transport);
}

} // namespace VelFuzz
