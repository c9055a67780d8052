/*
 * Answers the feature-report requests of a simulated reader, with one class for each command
 * family, chosen by request byte 0. The reader calls Accepts and then Handle under its lock;
 * Handle reads or changes the shared SimulatedReaderState and returns a SimulatedResponse. Codes
 * that serve for both reading and writing return a reply together with a takeData callback, and
 * the next exchange decides between them: a get-report collects the reply, a set-report feeds the
 * callback. Some refused requests get a plain zero reply, while Unknown also gets the request
 * logged. The factory at the end builds the list in the order that sets precedence.
 */
#include "SimulatedFeatureReportGroups.h"
#include "SimulatedTransferGroups.h"

#include <algorithm>

namespace VelTestSupport {

uint8_t RequestByte(std::vector<uint8_t> const& request, size_t index)
{
    // A missing byte cannot be told from an explicit zero, so a request of 8C alone is handled as
    // operation 00 of that group.
    return index < request.size() ? request[index] : 0x00;
}

namespace {

using Bytes = std::vector<uint8_t>;

/// Bytes [offset, offset + 8) of a text, zero-padded past its end.
Bytes TextPage(std::string const& text, size_t offset)
{
    Bytes page(8, 0x00);
    // An offset at or past the end leaves the page all zeros. For a text of 10 characters, offset
    // 8 gives two characters and six zeros.
    for (size_t i = 0; i < 8 && offset + i < text.size(); ++i) {
        page[i] = static_cast<uint8_t>(text[offset + i]);
    }
    return page;
}

// Accepts a contiguous, inclusive range of codes in request byte 0. Subclasses add only Handle and
// state the range in their constructors.
class GroupOf : public SimulatedFeatureReportGroup {
public:
    explicit GroupOf(uint8_t first, uint8_t last) : first_(first), last_(last) {}
    bool Accepts(Bytes const& request, SimulatedReaderState const&) const override
    {
        uint8_t const group = RequestByte(request, 0);
        // Refusing an empty request here is what lets the handlers of derived groups index
        // request[0] directly.
        return !request.empty() && group >= first_ && group <= last_;
    }

private:
    uint8_t first_;
    uint8_t last_;
};

/// 80-84: read answers the block of the active configuration; a data phrase
/// after the code writes it.
class ConfigurationBlockGroup : public GroupOf {
public:
    ConfigurationBlockGroup() : GroupOf(0x80, 0x84) {}
    SimulatedResponse Handle(Bytes const& request, SimulatedReaderState& state) override
    {
        // The accepted range 80 to 84 maps to 0 to 4, which matches the five blocks of a
        // Configuration.
        size_t const block = request[0] - 0x80u;
        // The checked access throws std::out_of_range if a test leaves activeConfiguration beyond
        // the configurations held in location 0.
        auto& configuration = state.locations[0].at(state.activeConfiguration);
        SimulatedResponse response = SimulatedResponse::Reply(
            Bytes(configuration[block].begin(), configuration[block].end()));
        // Only the block number is captured. The active configuration is looked up again when the
        // data arrives, so a change made between the two phrases decides where the write lands.
        response.takeData = [block](Bytes const& data, SimulatedReaderState& s) {
            auto& target = s.locations[0].at(s.activeConfiguration)[block];
            // The loop is bounded by the block, not by the data: a short phrase fills the rest of
            // the block with zeros and surplus bytes are ignored.
            for (size_t i = 0; i < target.size(); ++i) {
                target[i] = RequestByte(data, i);
            }
        };
        return response;
    }
};

/// 85 i 00 10 reads image page i (and with a data phrase writes it);
/// 85 j 01 and 85 j 11 with a data phrase write hash part chunks.
class ExtendedConfigurationGroup : public GroupOf {
public:
    ExtendedConfigurationGroup() : GroupOf(0x85, 0x85) {}
    SimulatedResponse Handle(Bytes const& request, SimulatedReaderState& state) override
    {
        uint8_t const index = RequestByte(request, 1);
        uint8_t const kind = RequestByte(request, 2);
        // Sixteen pages of 8 bytes cover the 128-byte image, so the index limit keeps the copy in
        // bounds. Index 3 gives offset 24, which is bytes 24 to 31.
        if (kind == 0x00 && RequestByte(request, 3) == 0x10 && index < 16) {
            size_t const offset = index * 8u;
            SimulatedResponse response = SimulatedResponse::Reply(
                Bytes(state.extendedConfiguration.begin() + offset, state.extendedConfiguration.begin() + offset + 8));
            response.takeData = [offset](Bytes const& data, SimulatedReaderState& s) {
                for (size_t i = 0; i < 8; ++i) {
                    s.extendedConfiguration[offset + i] = RequestByte(data, i);
                }
            };
            return response;
        }
        // Each hash part has 16 bytes, hence two chunks: index 1 fills bytes 8 to 15. Kind 01
        // selects the first part and 11 the second.
        if ((kind == 0x01 || kind == 0x11) && index < 2) {
            // There is no reply to collect here. A get-report sent before the data returns zeros
            // and cancels the write.
            return SimulatedResponse::ThenData([index, kind](Bytes const& data, SimulatedReaderState& s) {
                auto& part = kind == 0x01 ? s.firstHashPart : s.secondHashPart;
                for (size_t i = 0; i < 8; ++i) {
                    part[index * 8u + i] = RequestByte(data, i);
                }
            });
        }
        return SimulatedResponse::Unknown();
    }
};

/// 88: MIFARE writer. Every operation is acknowledged with 88 op code; the
/// status request answers the four status bytes.
class MifareWriterGroup : public GroupOf {
public:
    MifareWriterGroup() : GroupOf(0x88, 0x88) {}
    SimulatedResponse Handle(Bytes const& request, SimulatedReaderState& state) override
    {
        uint8_t const operation = RequestByte(request, 1);
        // Recorded before the operation is examined, so requests that end as Unknown appear in
        // this list too.
        state.mifareWriterRequests.push_back(request);
        switch (operation) {
        case 0x81:
        case 0x82:
        case 0x83:
        case 0x87:
            // The operation is echoed and followed by the configured error code. The code does not
            // depend on the operation, and Reply pads the rest with zeros.
            return SimulatedResponse::Reply({0x88, operation, state.mifareWriterErrorCode});
        case 0x88: {
            auto const& s = state.mifareWriterStatus;
            return SimulatedResponse::Reply({0x88, 0x88, s[0], s[1], s[2], s[3], 0x00, 0x00});
        }
        default:
            return SimulatedResponse::Unknown();
        }
    }
};

/// 89: active configuration, copy, firmware versions, supported cards,
/// installed hardware, uptime.
class SystemGroup : public GroupOf {
public:
    SystemGroup() : GroupOf(0x89, 0x89) {}
    SimulatedResponse Handle(Bytes const& request, SimulatedReaderState& state) override
    {
        switch (RequestByte(request, 1)) {
        case 0x01:
            return ActiveConfiguration(0x01, state);
        case 0x81: {
            uint8_t const number = RequestByte(request, 2);
            // Refusing a number past the last configuration keeps activeConfiguration valid for
            // the checked lookup in ConfigurationBlockGroup. The refusal is a zero reply, so the
            // request is not logged as unknown.
            if (number >= state.locations[0].size()) {
                return SimulatedResponse::Reply({});
            }
            state.activeConfiguration = number;
            return ActiveConfiguration(0x81, state);
        }
        case 0x82:
            return Copy(request, state);
        case 0x03: {
            uint8_t const kind = RequestByte(request, 2);
            uint8_t const module = RequestByte(request, 3);
            std::array<uint8_t, 4> version{};
            // Using find leaves the map unchanged on a miss; the zero-initialised version is then
            // what gets sent.
            auto const found = state.firmwareVersions.find({kind, module});
            if (found != state.firmwareVersions.end()) {
                version = found->second;
            }
            return SimulatedResponse::Reply({0x89, 0x03, kind, module, version[0], version[1], version[2], version[3]});
        }
        case 0x04:
            return SupportedCardsPage(RequestByte(request, 2), state);
        case 0x05:
            // The supported-hardware mask is split over bytes 4 and 5, and only bits 8 and 9
            // survive in the latter. A mask of 0x0305 is sent as 05 03.
            return SimulatedResponse::Reply({state.installedHardware, 0x00, 0x00, 0x00,
                                             static_cast<uint8_t>(state.supportedHardware & 0xFF),
                                             static_cast<uint8_t>((state.supportedHardware >> 8) & 0x03)});
        case 0x06:
            // Sent low byte first: an uptime of 0x01020304 goes out as 04 03 02 01.
            return SimulatedResponse::Reply({static_cast<uint8_t>(state.uptime), static_cast<uint8_t>(state.uptime >> 8),
                                             static_cast<uint8_t>(state.uptime >> 16),
                                             static_cast<uint8_t>(state.uptime >> 24)});
        default:
            return SimulatedResponse::Unknown();
        }
    }

private:
    // Shared by the read (01) and the select (81), whose replies differ only in the echoed code.
    // The select must store the new number before calling this, since byte 2 is taken from the
    // state.
    static SimulatedResponse ActiveConfiguration(uint8_t code, SimulatedReaderState const& state)
    {
        return SimulatedResponse::Reply({0x89, code, state.activeConfiguration,
                                         static_cast<uint8_t>(state.locations[0].size()), 0x00,
                                         static_cast<uint8_t>(state.activeConfigurationWord & 0xFF),
                                         static_cast<uint8_t>(state.activeConfigurationWord >> 8),
                                         state.activeConfigurationLastByte});
    }

    // The factory defaults are never overwritten and a location is not
    // copied onto itself; the reader refuses such a copy with zeros.
    static SimulatedResponse Copy(Bytes const& request, SimulatedReaderState& state)
    {
        uint8_t const source = RequestByte(request, 2);
        uint8_t const destination = RequestByte(request, 3);
        // Sources 0 to 3 are allowed but destinations only 0 to 2, which keeps both array indexes
        // in range as well as protecting location 3.
        if (source > 3 || destination > 2 || source == destination) {
            return SimulatedResponse::Reply({});
        }
        // Copies the whole set of configurations. With destination 0 the working set is replaced
        // while activeConfiguration stays as it was, unlike the load done by A0.
        state.locations[destination] = state.locations[source];
        return SimulatedResponse::Reply(
            {0x89, 0x82, source, destination, RequestByte(request, 4), RequestByte(request, 5)});
    }

    static SimulatedResponse SupportedCardsPage(uint8_t page, SimulatedReaderState const& state)
    {
        Bytes reply(8, 0x00);
        for (size_t word = 0; word < 4; ++word) {
            // Page 1, word 2 is list entry 6 and lands in reply bytes 4 and 5.
            size_t const index = page * 4u + word;
            uint16_t code = 0;
            // A code that is not zero in each word means that no page carries the end mark,
            // however far the caller reads.
            if (state.endlessSupportedCardPaging) {
                code = 0x0101;
            } else if (index < state.supportedCards.size()) {
                // Entries past the list stay zero and so form the end mark. A list of exactly four
                // codes fills page 0, and its end mark comes first on page 1.
                code = state.supportedCards[index];
            }
            reply[word * 2] = static_cast<uint8_t>(code & 0xFF);
            reply[word * 2 + 1] = static_cast<uint8_t>(code >> 8);
        }
        return SimulatedResponse::Reply(reply);
    }
};

/// 8A: LUID read; with a data phrase (00 lo hi) a write.
class LuidGroup : public GroupOf {
public:
    LuidGroup() : GroupOf(0x8A, 0x8A) {}
    SimulatedResponse Handle(Bytes const&, SimulatedReaderState& state) override
    {
        // The reply is a copy of all eight stored bytes, taken before a possible write.
        SimulatedResponse response =
            SimulatedResponse::Reply(Bytes(state.luidReply.begin(), state.luidReply.end()));
        response.takeData = [](Bytes const& data, SimulatedReaderState& s) {
            // Byte 0 of the data phrase is skipped: 00 34 12 stores 34 and 12. The other six bytes
            // of the stored reply keep their values.
            s.luidReply[0] = RequestByte(data, 1);
            s.luidReply[1] = RequestByte(data, 2);
        };
        return response;
    }
};

/// 8C: transparent mode, part number, queued ID, beep, strings, ESN, beeper
/// volume, BLE settings, card analyzer, module state.
class DeviceGroup : public GroupOf {
public:
    DeviceGroup() : GroupOf(0x8C, 0x8C) {}
    SimulatedResponse Handle(Bytes const& request, SimulatedReaderState& state) override
    {
        uint8_t const operation = RequestByte(request, 1);
        // Bytes 2 and 3 are read up front, but their meaning depends on the operation: a page
        // number, a new value, a string index or a module id.
        uint8_t const b2 = RequestByte(request, 2);
        uint8_t const b3 = RequestByte(request, 3);
        switch (operation) {
        case 0x00:
            // An unsupported mode answers zeros rather than Unknown, so a test sees no entry for
            // it in the log of unknown requests.
            if (!state.transparentModeSupported) {
                return SimulatedResponse::Reply({});
            }
            return SimulatedResponse::Reply({0x8C, 0x00, state.transparentModeState, state.transparentModeStatus});
        case 0x80:
            if (!state.transparentModeSupported) {
                return SimulatedResponse::Reply({});
            }
            state.transparentModeState = b2;
            return SimulatedResponse::Reply({0x8C, 0x80, b2});
        case 0x01:
            // The text is cut to 24 characters before paging, so pages 0 to 2 can carry text and
            // later ones are zeros.
            return SimulatedResponse::Reply(TextPage(state.partNumber.substr(0, 24), b2 * 8u));
        case 0x02:
            // Pages 0 to 3 cover the 32 data bytes, with page 2 being bytes 16 to 23. Every higher
            // page number selects the status page.
            if (b2 < 4) {
                return SimulatedResponse::Reply(
                    Bytes(state.queuedCardData.begin() + b2 * 8, state.queuedCardData.begin() + b2 * 8 + 8));
            }
            // Stored only for the status page; data page requests leave the last flags untouched.
            state.lastQueuedIdFlags = b3;
            return SimulatedResponse::Reply({static_cast<uint8_t>(state.queuedWord & 0xFF),
                                             static_cast<uint8_t>(state.queuedWord >> 8), state.queuedByteA,
                                             state.queuedByteB, 0x00, 0x00, 0x00, state.queuedByteC});
        case 0x03:
            state.beeps.push_back(b2);
            return SimulatedResponse::Reply({0x8C, 0x03, b2});
        case 0x04:
            return StringPage(b2, b3, state);
        case 0x05:
            return SimulatedResponse::Reply(TextPage(state.esn.substr(0, 32), b2 * 8u));
        case 0x06:
            return SimulatedResponse::Reply({0x8C, 0x06, state.beeperVolume});
        case 0x86:
            // The acknowledgement echoes the read code, not the volume.
            if (b2 <= 3) {
                state.beeperVolume = b2;
            }
            return SimulatedResponse::Reply({0x8C, 0x06});
        case 0x07: {
            auto const& ble = state.bleConfiguration;
            return SimulatedResponse::Reply({0x8C, 0x07, ble[0], ble[1], ble[2]});
        }
        case 0x87:
            state.bleConfiguration = {b2, b3, RequestByte(request, 4)};
            return SimulatedResponse::Reply({0x8C, 0x87, b2});
        case 0x08:
            return SimulatedResponse::Reply({0x8C, 0x08, static_cast<uint8_t>(state.cardAnalyzerStatus & 0xFF),
                                             static_cast<uint8_t>(state.cardAnalyzerStatus >> 8)});
        case 0x88:
            state.cardAnalyzerControl = b2;
            return SimulatedResponse::Reply({0x8C, 0x88, b2});
        case 0x09:
            return CardAnalyzerPage(b2, b3, state);
        case 0x0B: {
            uint8_t const module = b3;
            auto found = state.moduleStates.find(module);
            // The lookup must not insert, or asking about an absent module would make it exist for
            // the next request. A miss is reported by 00 in byte 2, a hit by FF.
            if (found == state.moduleStates.end()) {
                return SimulatedResponse::Reply({0x8C, 0x0B, 0x00, module});
            }
            // Only the value 2 writes, taking the new state from byte 4. Other values just read,
            // and in both cases the reply carries the state held afterwards.
            if (b2 == 2) {
                found->second = RequestByte(request, 4);
            }
            return SimulatedResponse::Reply({0x8C, 0x0B, 0xFF, module, found->second});
        }
        default:
            return SimulatedResponse::Unknown();
        }
    }

private:
    static SimulatedResponse StringPage(uint8_t index, uint8_t page, SimulatedReaderState const& state)
    {
        if (state.endlessStringPaging) {
            // A page full of letters contains no zero byte, so a caller looking for the end of the
            // text does not find it on any page.
            return SimulatedResponse::Reply(Bytes(8, 'Z'));
        }
        auto const found = state.strings.find(index);
        // A missing index becomes an empty text and therefore a page of zeros. A text of exactly 8
        // characters fills page 0, and its first zero is on page 1.
        std::string const text = found == state.strings.end() ? std::string() : found->second;
        return SimulatedResponse::Reply(TextPage(text, page * 8u));
    }

    // Page 0 of a card is its header (type, bit count); page k its data
    // bytes 8(k-1) to 8k-1.
    static SimulatedResponse CardAnalyzerPage(uint8_t cardIndex, uint8_t page, SimulatedReaderState const& state)
    {
        if (cardIndex >= state.analysedCards.size()) {
            return SimulatedResponse::Reply({});
        }
        auto const& card = state.analysedCards[cardIndex];
        if (page == 0) {
            return SimulatedResponse::Reply({static_cast<uint8_t>(card.type & 0xFF), static_cast<uint8_t>(card.type >> 8),
                                             static_cast<uint8_t>(card.bitCount & 0xFF),
                                             static_cast<uint8_t>(card.bitCount >> 8)});
        }
        Bytes data(8, 0x00);
        // Page 0 has to be handled before this point, because the unsigned subtraction would wrap.
        // Page 2 gives offset 8, and a page past the end of the data stays zero.
        size_t const offset = (page - 1u) * 8u;
        for (size_t i = 0; i < 8 && offset + i < card.data.size(); ++i) {
            data[i] = card.data[offset + i];
        }
        return SimulatedResponse::Reply(data);
    }
};

/// 8D i: card data slice i; 8E: bit count; 8F: the first 8 card bytes.
class CardGroup : public GroupOf {
public:
    CardGroup() : GroupOf(0x8D, 0x8F) {}
    SimulatedResponse Handle(Bytes const& request, SimulatedReaderState& state) override
    {
        // Works on a copy that is zeroed when no card is present, so cardData keeps its contents
        // and reappears once cardPresent is set again.
        std::array<uint8_t, 32> const data = state.cardPresent ? state.cardData : std::array<uint8_t, 32>{};
        switch (request[0]) {
        case 0x8D: {
            uint8_t const slice = RequestByte(request, 1);
            // Four slices of 8 bytes make up the 32 bytes; slice 3 is bytes 24 to 31.
            if (slice > 3) {
                return SimulatedResponse::Unknown();
            }
            return SimulatedResponse::Reply(Bytes(data.begin() + slice * 8, data.begin() + slice * 8 + 8));
        }
        case 0x8E:
            return SimulatedResponse::Reply({state.cardPresent ? state.cardBitCount : uint8_t{0}});
        // Accepts lets only 8D to 8F through, so this branch is 8F.
        default:
            return SimulatedResponse::Reply(Bytes(data.begin(), data.begin() + 8));
        }
    }
};

/// 90 commits the working set to location 1; A0 loads location 2 into it.
/// Neither is answered.
class StorageGroup : public SimulatedFeatureReportGroup {
public:
    bool Accepts(Bytes const& request, SimulatedReaderState const&) const override
    {
        // The two codes are not adjacent, so a GroupOf range would also claim the codes between
        // them. Handle relies on this test when it treats anything but 90 as A0.
        return !request.empty() && (request[0] == 0x90 || request[0] == 0xA0);
    }
    SimulatedResponse Handle(Bytes const& request, SimulatedReaderState& state) override
    {
        if (request[0] == 0x90) {
            state.locations[1] = state.locations[0];
            ++state.writeConfigurationCount;
        } else {
            state.locations[0] = state.locations[2];
            // The loaded set starts at its first configuration, whichever one was active before.
            state.activeConfiguration = 0;
            ++state.loadStoredDefaultsCount;
        }
        // A get-report that follows still succeeds, but returns the idle report of zeros.
        return SimulatedResponse::NoReply();
    }
};

} // namespace

std::vector<std::unique_ptr<SimulatedFeatureReportGroup>> MakeStandardFeatureReportGroups()
{
    std::vector<std::unique_ptr<SimulatedFeatureReportGroup>> groups;
    // The order matters because the reader searches from the back: where two groups accept the
    // same request, the later one wins.
    groups.push_back(std::make_unique<ConfigurationBlockGroup>());
    groups.push_back(std::make_unique<ExtendedConfigurationGroup>());
    groups.push_back(std::make_unique<MifareWriterGroup>());
    groups.push_back(std::make_unique<SystemGroup>());
    groups.push_back(std::make_unique<LuidGroup>());
    groups.push_back(std::make_unique<DeviceGroup>());
    groups.push_back(std::make_unique<CardGroup>());
    groups.push_back(std::make_unique<StorageGroup>());
    // Appended last, the transfer groups are asked before the ones above. Each is moved because a
    // unique_ptr has a single owner.
    for (auto& group : MakeTransferFeatureReportGroups()) {
        groups.push_back(std::move(group));
    }
    return groups;
}

} // namespace VelTestSupport
