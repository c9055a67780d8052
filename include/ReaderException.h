#pragma once

#include <cstdint>
#include <string>

#include "OrvantaException.h"
#include "ProtocolCommandResult.h"
#include "VelResult.h"
#include "VelmoraExport.h"

namespace Vel {

/// The reader layer's exception. It may carry the record of a failed facade
/// operation; then its message gains " [Protocol Exception: <protocol
/// message>]" and PopulateVelResult fills both blocks of a VelResult. Its type
/// information is exported, so a host catches it by name across the shared
/// library. A plain value: copying and throwing it from any thread is safe.
class VEL_API ReaderException : public OrvantaException {
public:
    /// A failure reported by a facade operation. Only a flagged record is
    /// carried; an unflagged one counts as none.
    ReaderException(std::string const& message, ProtocolCommandResult const& protocolResult, char const* file,
                    int32_t line, char const* function);
    /// A reader-layer failure with no protocol record behind it.
    ReaderException(char const* message, char const* file, int line, char const* function);
    ReaderException(std::string const& message, char const* file, int line, char const* function);
    ~ReaderException() override;

    ReaderException(ReaderException const&) = default;
    ReaderException& operator=(ReaderException const&) = default;

    /// Writes block A from this exception and block B from the carried
    /// protocol record; without one, block B is cleared (ProtocolLine 0 and the
    /// first byte of each of its texts zero).
    void PopulateVelResult(VelResult& result) const;

    bool HasProtocolException() const noexcept { return hasProtocolException_; }
    std::string const& GetProtocolExceptionType() const noexcept { return protocolExceptionType_; }
    std::string const& GetProtocolMessage() const noexcept { return protocolMessage_; }
    std::string const& GetProtocolFile() const noexcept { return protocolFile_; }
    int32_t GetProtocolLine() const noexcept { return protocolLine_; }
    std::string const& GetProtocolFunction() const noexcept { return protocolFunction_; }

private:
    bool hasProtocolException_ = false;
    std::string protocolExceptionType_;
    std::string protocolMessage_;
    std::string protocolFile_;
    int32_t protocolLine_ = 0;
    std::string protocolFunction_;
};

} // namespace Vel
