// Child program of the BLE transfer log tests: runs one read of the key
// section and one write of it against scripted replies that retry a setup, a
// data word and a poll, poll busy, and end one poll in a storm, while the
// environment sets the PROTOCOL channel's level.
#include <cstdio>
#include <exception>
#include <vector>

#include "RecordingTimeDelay.h"
#include "ScriptedTransport.h"
#include "commands/GetBleBlobWithFeatureReportProtocol.h"
#include "commands/SetBleBlobWithFeatureReportProtocol.h"

namespace {
using Bytes = std::vector<uint8_t>;

Bytes Status(uint8_t op, uint8_t status)
{
    return {0x89, op, status, 0x00, 0x00, 0x00, 0x00, 0x00};
}
} // namespace

int main()
{
    try {
        VelTestSupport::ScriptedTransport readTransport;
        readTransport.QueueReplies({Status(0x10, 0x07), Status(0x10, 0)}); // setup, once transient
        readTransport.QueueReply(Status(0x10, 11));                           // poll busy
        for (int i = 0; i < 10; ++i) {
            readTransport.QueueReply(Status(0x10, 0x03)); // then a storm
        }
        readTransport.QueueReplies({Status(0x10, 0), Status(0x10, 11), Status(0x10, 0)}); // setup again, ready
        readTransport.QueueReply(Status(0x10, 0x0A));                                     // word 1, once transient
        for (uint8_t i = 1; i <= 32; ++i) {
            readTransport.QueueReply({0x89, 0x10, 0x00, i, 0x00, 0x00, 0x00, 0x00});
        }
        std::shared_ptr<VelTestSupport::RecordingTimeDelay::Record> readWaits;
        VelProtocol::GetBleBlobWithFeatureReportProtocol read(VelCommon::BleDataType::Key, 10, 100,
                                                              VelTestSupport::MakeRecordingDelay(readWaits));
        read.Execute(readTransport);
        read.ValidateResponse();

        VelTestSupport::ScriptedTransport writeTransport;
        writeTransport.QueueReplies({Status(0x90, 0), Status(0x90, 0)}); // setup, word 1
        writeTransport.QueueReplies({Status(0x90, 0x30), Status(0x90, 0x30), Status(0x90, 0)}); // word 2
        for (int i = 3; i <= 32; ++i) {
            writeTransport.QueueReply(Status(0x90, 0));
        }
        writeTransport.QueueReply(Status(0x90, 0));                         // store
        writeTransport.QueueReplies({Status(0x90, 0x07), Status(0x90, 0)}); // store poll
        std::shared_ptr<VelTestSupport::RecordingTimeDelay::Record> writeWaits;
        VelProtocol::SetBleBlobWithFeatureReportProtocol write(VelCommon::BleDataType::Key, Bytes(128, 0x5A), 40, 100,
                                                               VelTestSupport::MakeRecordingDelay(writeWaits));
        write.Execute(writeTransport);
    } catch (std::exception const& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    std::fflush(stdout);
    return 0;
}
