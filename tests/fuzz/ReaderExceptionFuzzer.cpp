// Vel::ReaderException built from an arbitrary protocol result record (texts
// without their terminating zero included), then its getters, its message
// and both blocks of a result record it fills.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "ProtocolCommandResult.h"
#include "ReaderException.h"
#include "VelResult.h"
#include "support/FuzzFile.h"
#include "support/FuzzInput.h"
#include "support/TextFieldCheck.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    VelFuzz::FuzzInput input(data, size);
    uint8_t const fill = input.U8();
    bool const hasException = (fill & 1) != 0;
    size_t const offset = input.U16() % sizeof(ProtocolCommandResult);
    std::vector<uint8_t> const bytes = input.Bytes(sizeof(ProtocolCommandResult) - offset);

    // Every byte but the flag comes from the input: a fill byte, then the
    // input's bytes from a chosen offset.
    std::vector<uint8_t> raw(sizeof(ProtocolCommandResult), fill);
    if (!bytes.empty()) {
        std::memcpy(raw.data() + offset, bytes.data(), bytes.size());
    }
    ProtocolCommandResult record;
    std::memcpy(&record, raw.data(), sizeof(record));
    record.HasException = hasException;

    std::string const message = input.Text(255);
    Vel::ReaderException const exception(message, record, "ReaderExceptionFuzzer", 1, "LLVMFuzzerTestOneInput");
    (void)std::strlen(exception.what());
    (void)exception.HasProtocolException();
    if (exception.GetProtocolExceptionType().size() > sizeof(record.ExceptionType) ||
        exception.GetProtocolMessage().size() > sizeof(record.Message) ||
        exception.GetProtocolFile().size() > sizeof(record.File) ||
        exception.GetProtocolFunction().size() > sizeof(record.Function)) {
        VelFuzz::Fault("a protocol text was read past its field");
    }
    (void)exception.GetProtocolLine();

    VelResult result;
    std::memset(&result, fill, sizeof(result));
    exception.PopulateVelResult(result);
    VelFuzz::CheckTerminatedField(result.ExceptionType, sizeof(result.ExceptionType));
    VelFuzz::CheckTerminatedField(result.Message, sizeof(result.Message));
    VelFuzz::CheckTerminatedField(result.File, sizeof(result.File));
    VelFuzz::CheckTerminatedField(result.Function, sizeof(result.Function));
    if (exception.HasProtocolException()) {
        VelFuzz::CheckTerminatedField(result.ProtocolExceptionType, sizeof(result.ProtocolExceptionType));
        VelFuzz::CheckTerminatedField(result.ProtocolMessage, sizeof(result.ProtocolMessage));
        VelFuzz::CheckTerminatedField(result.ProtocolFile, sizeof(result.ProtocolFile));
        VelFuzz::CheckTerminatedField(result.ProtocolFunction, sizeof(result.ProtocolFunction));
    } else if (result.ProtocolExceptionType[0] != '\0' || result.ProtocolMessage[0] != '\0' ||
               result.ProtocolFile[0] != '\0' || result.ProtocolFunction[0] != '\0') {
        // Without a protocol failure block B is emptied by its first bytes.
        VelFuzz::Fault("block B keeps a text without a protocol failure");
    }
    return 0;
}
