/*
 * Plays the reader's side of two feature-report conversations, data transfer and firmware loading,
 * against the shared SimulatedReaderState. Accepts picks the group by the leading request bytes
 * and by whether the bootloader is active, so the two never claim the same request. A transfer
 * needs its setup or header first: that opens the session which the numbered 4-byte words, and for
 * writes the closing store, then depend on. Firmware comes as chunks that are joined in threes
 * into one hex record, checked and laid out in the flashed image.
 */
#include "SimulatedTransferGroups.h"

#include <cstdint>
#include <optional>

#include "SimulatedFeatureReportGroups.h"

namespace VelTestSupport {

namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint8_t kSystemGroup = 0x89;
constexpr uint8_t kRead = 0x10;
constexpr uint8_t kWrite = 0x90;
constexpr uint8_t kStoreIndex = 0xFF;
constexpr uint8_t kPollFlag = 0x80;
constexpr uint8_t kStatusDone = 0;
constexpr uint8_t kStatusBusy = 11;
constexpr uint8_t kStatusNoModule = 7;

// The size a BLE write must reach before its store is accepted, and the size of the zero fill for
// a section not yet set. At 4 bytes a word, section 0x04 takes 4 words and the others take 32.
size_t BleSectionSize(uint8_t section)
{
    return section == 0x04 ? 16 : 128;
}

// One transfer in progress: what the reader was set up for by the last
// setup or header request.
struct Session {
    enum class Kind { None, BleRead, BleWrite, BlobRead, BlobWrite };
    Kind kind = Kind::None;
    uint8_t section = 0;    // BLE
    bool ready = false;     // BLE: a poll answered 0
    uint32_t busyLeft = 0;  // BLE: busy polls still to answer
    uint8_t blobType = 0;   // blob
    Bytes buffer;           // write: the words received so far
};

// Serves BLE sections and blobs through one shared session, so a new setup or header drops what an
// unfinished write had collected. Received words stay in the session buffer and reach the reader
// state only with the store request.
class DataTransferGroup : public SimulatedFeatureReportGroup {
public:
    bool Accepts(Bytes const& request, SimulatedReaderState const& state) const override
    {
        uint8_t const op = RequestByte(request, 1);
        // Once the bootloader is active this group declines everything, which leaves firmware
        // chunks to BootloaderGroup whatever their first bytes are.
        return !state.bootloaderActive && RequestByte(request, 0) == kSystemGroup && (op == kRead || op == kWrite);
    }

    SimulatedResponse Handle(Bytes const& request, SimulatedReaderState& state) override
    {
        uint8_t const op = RequestByte(request, 1);
        uint8_t const index = RequestByte(request, 3);
        // Byte 4 must match the direction: 0x10 with a read, 0x11 with a write. A poll for
        // readiness has this same form and differs only in the top bit of byte 7.
        bool const bleSetup = index == 0x00 && RequestByte(request, 5) == 0x01 &&
                              RequestByte(request, 4) == (op == kRead ? 0x10 : 0x11);
        // Word and store requests look alike for BLE and blobs, so the open session decides where
        // they go. The setup is tested as well because it arrives before any BLE session exists.
        if (bleSetup || IsBleSession()) {
            return HandleBle(request, state, bleSetup);
        }
        return HandleBlob(request, state);
    }

private:
    bool IsBleSession() const
    {
        return session_.kind == Session::Kind::BleRead || session_.kind == Session::Kind::BleWrite;
    }

    static SimulatedResponse Status(uint8_t op, uint8_t status, uint8_t index = 0)
    {
        return SimulatedResponse::Reply({kSystemGroup, op, status, index});
    }

    // A scripted or missing-module status replaces the exchange's own answer.
    static std::optional<uint8_t> Interference(SimulatedReaderState& state)
    {
        if (!state.bleModuleInstalled) {
            return kStatusNoModule;
        }
        if (!state.bleStatusScript.empty()) {
            // Each BLE request, be it setup, word, store or poll, uses up one scripted status, in
            // order. Such a request leaves the session untouched: a word answered this way is not
            // added to the buffer.
            uint8_t const status = state.bleStatusScript.front();
            state.bleStatusScript.erase(state.bleStatusScript.begin());
            return status;
        }
        return std::nullopt;
    }

    SimulatedResponse HandleBle(Bytes const& request, SimulatedReaderState& state, bool setup)
    {
        uint8_t const op = RequestByte(request, 1);
        // Comes before any session change, so that a replaced answer has no side effects on the
        // transfer.
        if (auto const status = Interference(state)) {
            return Status(op, *status);
        }
        uint8_t const index = RequestByte(request, 3);
        if (setup) {
            uint8_t const section = RequestByte(request, 7);
            bool const poll = (section & kPollFlag) != 0;
            if (poll) {
                // The flag is taken off to get the section: 0x84 polls section 0x04. A poll must
                // not fall through to the code below, which would start a fresh session and refill
                // the busy count.
                return Poll(op, static_cast<uint8_t>(section & ~kPollFlag));
            }
            session_ = Session{};
            session_.kind = op == kRead ? Session::Kind::BleRead : Session::Kind::BleWrite;
            session_.section = section;
            session_.busyLeft = state.blePollsBusy;
            return Status(op, kStatusDone);
        }
        if (op == kRead && session_.kind == Session::Kind::BleRead) {
            if (!session_.ready || index == 0 || index > 32) {
                return Status(op, 22); // invalid argument: no data before the module is ready
            }
            Bytes const& section = Section(state, session_.section);
            // Word indexes start at 1: index 1 reads from byte 0, and index 32 from byte 124, the
            // last word of a 128-byte section. Bytes past the end of a shorter section stay 0 in
            // the reply.
            size_t const at = 4u * (index - 1u);
            Bytes reply{kSystemGroup, kRead, kStatusDone, index, 0, 0, 0, 0};
            for (size_t k = 0; k < 4 && at + k < section.size(); ++k) {
                reply[4 + k] = section[at + k];
            }
            return SimulatedResponse::Reply(reply);
        }
        if (op == kWrite && session_.kind == Session::Kind::BleWrite) {
            if (index == kStoreIndex) {
                uint8_t const section = RequestByte(request, 7);
                if ((section & kPollFlag) != 0) {
                    return Poll(op, static_cast<uint8_t>(section & ~kPollFlag));
                }
                // The store must name the section given in the setup and follow a complete set of
                // words; otherwise the stored section keeps its old content.
                if (section != session_.section || session_.buffer.size() != BleSectionSize(section)) {
                    return Status(op, 22);
                }
                state.bleSections[section] = session_.buffer;
                session_.ready = false;
                // Storing takes time as well, so the busy count starts again and the polls after
                // the store run through it.
                session_.busyLeft = state.blePollsBusy;
                return Status(op, kStatusDone);
            }
            // The buffer length gives the next expected index: with 8 bytes held, only index 3 is
            // accepted. A repeated or skipped word is refused and the buffer stays as it was.
            if (index != session_.buffer.size() / 4 + 1) {
                return Status(op, 22); // words must come in order
            }
            for (size_t k = 4; k < 8; ++k) {
                session_.buffer.push_back(RequestByte(request, k));
            }
            return Status(op, kStatusDone, index);
        }
        return Status(op, 22);
    }

    SimulatedResponse Poll(uint8_t op, uint8_t section)
    {
        if (!IsBleSession() || section != session_.section) {
            return Status(op, 22);
        }
        // With blePollsBusy at 2, the first two polls answer 11 and the third answers 0 and sets
        // ready, which the read branch requires before it hands out words.
        if (session_.busyLeft > 0) {
            --session_.busyLeft;
            return Status(op, kStatusBusy);
        }
        session_.ready = true;
        return Status(op, kStatusDone);
    }

    static Bytes const& Section(SimulatedReaderState& state, uint8_t section)
    {
        auto& stored = state.bleSections[section];
        // The zero fill is kept in the state, so a section that was read without ever being
        // written shows up there with its full size.
        if (stored.empty()) {
            stored.assign(BleSectionSize(section), 0x00);
        }
        return stored;
    }

    SimulatedResponse HandleBlob(Bytes const& request, SimulatedReaderState& state)
    {
        uint8_t const op = RequestByte(request, 1);
        uint8_t const index = RequestByte(request, 3);
        if (index == 0x00) {
            // The header: the reader echoes it and gets ready for the words.
            session_ = Session{};
            session_.kind = op == kRead ? Session::Kind::BlobRead : Session::Kind::BlobWrite;
            session_.blobType = RequestByte(request, 4);
            Bytes echo(request.begin(), request.end());
            // The echo always has 8 bytes: a shorter header is padded with zeros, a longer one is
            // cut.
            echo.resize(8, 0x00);
            if (op == kWrite) {
                return SimulatedResponse::Reply({kSystemGroup, kWrite, 0x00, 0x00});
            }
            return SimulatedResponse::Reply(echo);
        }
        if (op == kRead && session_.kind == Session::Kind::BlobRead) {
            Bytes const& blob = state.blobs[session_.blobType];
            size_t const at = 4u * (index - 1u);
            Bytes reply{kSystemGroup, kRead, 0x00, index, 0, 0, 0, 0};
            for (size_t k = 0; k < 4 && at + k < blob.size(); ++k) {
                reply[4 + k] = blob[at + k];
            }
            return SimulatedResponse::Reply(reply);
        }
        if (op == kWrite && session_.kind == Session::Kind::BlobWrite) {
            // Must be tested before the order check, as 0xFF is also a possible word number. It
            // limits a blob to 254 words, or 1016 bytes. Unlike the BLE store, this one takes any
            // length and closes the session.
            if (index == kStoreIndex) {
                state.blobs[session_.blobType] = session_.buffer;
                session_ = Session{};
                return SimulatedResponse::Reply({kSystemGroup, kWrite, 0x00, kStoreIndex});
            }
            if (index != session_.buffer.size() / 4 + 1) {
                // 0x16 is the same status 22 that the BLE branch gives for a word out of order.
                return SimulatedResponse::Reply({kSystemGroup, kWrite, 0x16, index});
            }
            for (size_t k = 4; k < 8; ++k) {
                session_.buffer.push_back(RequestByte(request, k));
            }
            return SimulatedResponse::Reply({kSystemGroup, kWrite, 0x00, index});
        }
        return SimulatedResponse::Unknown();
    }

    Session session_;
};

// Takes over the whole conversation once entered: the first request switches the state to
// bootloader mode, and each later one is read as a chunk, even if it starts with 0xF0.
class BootloaderGroup : public SimulatedFeatureReportGroup {
public:
    bool Accepts(Bytes const& request, SimulatedReaderState const& state) const override
    {
        return state.bootloaderActive || RequestByte(request, 0) == 0xF0;
    }

    SimulatedResponse Handle(Bytes const& request, SimulatedReaderState& state) override
    {
        if (!state.bootloaderActive) {
            state.bootloaderActive = true;
            state.bootloaderModule = RequestByte(request, 1);
            chunks_ = 0;
            record_.clear();
            return SimulatedResponse::Reply({0x01, '.', state.bootloaderReturnByte});
        }
        // A chunk: its count byte, then that many record bytes.
        uint8_t const count = RequestByte(request, 0);
        // The size must equal the count plus one, so a chunk carries no padding. A refused chunk
        // changes neither the chunk count nor the collected bytes, so the same chunk can be sent
        // again.
        if (request.empty() || count > 7 || request.size() != count + 1u) {
            return Answer('E', state);
        }
        record_.insert(record_.end(), request.begin() + 1, request.end());
        // Each record takes exactly three chunks, even a short one, whose remaining chunks have
        // count 0. Three chunks hold up to 21 bytes: 16 data bytes and the 5 of count, address,
        // type and check byte.
        if (++chunks_ < 3) {
            return Answer('.', state);
        }
        chunks_ = 0;
        Bytes const record = std::move(record_);
        // A moved-from vector has no guaranteed content, so it is cleared before the next record
        // is collected.
        record_.clear();
        return Answer(Judge(record, state), state);
    }

private:
    SimulatedResponse Answer(uint8_t code, SimulatedReaderState const& state) const
    {
        uint16_t const delay = state.bootloaderDelayMs;
        // The delay goes out low byte first: 300 ms (0x012C) is sent as 2C 01.
        return SimulatedResponse::Reply({0x01, code, state.bootloaderDelayClass, static_cast<uint8_t>(delay & 0xFF),
                                         static_cast<uint8_t>(delay >> 8)});
    }

    // The bootloader's reading of one hex record: count, address, type, data,
    // check byte.
    uint8_t Judge(Bytes const& record, SimulatedReaderState& state)
    {
        if (record.empty()) {
            return '.'; // the empty records that follow the end of a file
        }
        unsigned sum = 0;
        for (uint8_t const b : record) {
            sum += b;
        }
        // All bytes including the check byte must add up to 0 modulo 256: 02 00 00 04 08 00 F2
        // adds up to 0x100 and passes. The length test also makes the indexing below stay within
        // the record.
        if (record.size() < 5 || record[0] + 5u != record.size() || (sum & 0xFF) != 0) {
            return '2';
        }
        uint8_t const type = record[3];
        uint32_t const address = static_cast<uint32_t>(record[1] << 8 | record[2]);
        if (type == 0x02 || type == 0x04) {
            if (record[0] != 2) {
                return '4';
            }
            uint32_t const value = static_cast<uint32_t>(record[4] << 8 | record[5]);
            // The base holds for all data records until the next type 02 or 04. A type 04 value of
            // 0x0800 gives 0x08000000, so data at address 0x0010 lands at 0x08000010; a type 02
            // value of 0x1000 gives 0x10000.
            segmentBase_ = type == 0x02 ? value << 4 : value << 16;
        } else if (type == 0x00) {
            for (size_t i = 0; i < record[0]; ++i) {
                state.flashedImage[segmentBase_ + address + static_cast<uint32_t>(i)] = record[4 + i];
            }
        } else if (type == 0x01) {
            state.bootloaderEndRecordSeen = true;
        }
        // Reached only by records that passed the checks; rejected and empty ones are not listed.
        // Types without a branch above are listed too.
        state.flashedRecords.push_back(record);
        return '.';
    }

    uint32_t chunks_ = 0;
    Bytes record_;
    uint32_t segmentBase_ = 0;
};

} // namespace

std::vector<std::unique_ptr<SimulatedFeatureReportGroup>> MakeTransferFeatureReportGroups()
{
    std::vector<std::unique_ptr<SimulatedFeatureReportGroup>> groups;
    groups.push_back(std::make_unique<DataTransferGroup>());
    groups.push_back(std::make_unique<BootloaderGroup>());
    return groups;
}

} // namespace VelTestSupport
