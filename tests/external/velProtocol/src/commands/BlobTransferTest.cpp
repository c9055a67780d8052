/*
 * Checks how blobs are read and written in 8-byte phrases by running both protocols against a
 * scripted transport, which holds queued replies and records what was sent. Byte 3 numbers a
 * phrase: 0 is the header, words of four data bytes count from 1, and a write closes with a store
 * phrase numbered 0xFF. Tests that call Execute queue the replies first, then inspect the sent
 * phrases, the secret marks or the exception. Faults surface at three stages: an oversized length
 * in the constructor, a bad header echo in Execute, and bad word replies or acknowledgements in
 * ValidateResponse.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ScriptedTransport.h"
#include "TransferTestSupport.h"
#include "commands/GetBlobWithFeatureReportProtocol.h"
#include "commands/ProtocolException.h"
#include "commands/SetBlobWithFeatureReportProtocol.h"
#include "transport/TransportPayload.h"

using Bytes = std::vector<uint8_t>;
using VelCommon::BlobHeader;
using VelProtocol::GetBlobWithFeatureReportProtocol;
using VelProtocol::ProtocolException;
using VelProtocol::SetBlobWithFeatureReportProtocol;
using VelTestSupport::CatchProtocol;
using VelTestSupport::ScriptedTransport;

namespace {

BlobHeader Header(uint8_t type, uint16_t length)
{
    BlobHeader header{};
    header.BlobType = type;
    // The two fixed header bytes are nonzero and differ, so a phrase that drops or swaps them
    // fails the comparisons below.
    header.HeaderByte1 = 0x5A;
    header.DataLength = length;
    header.HeaderByte4 = 0xC3;
    return header;
}

// Replies the reader gives to a blob read: the header echo, then each word.
void QueueReadReplies(ScriptedTransport& transport, BlobHeader const& header, Bytes const& data)
{
    uint16_t const length = header.DataLength;
    transport.QueueReply({0x89, 0x10, 0x00, 0x00, header.BlobType, header.HeaderByte1,
                          static_cast<uint8_t>(length & 0xFF), header.HeaderByte4});
    // Rounds up to whole words: 5 bytes give 2, 1016 give 254, and 0 gives none, so an empty blob
    // gets the echo alone.
    size_t const words = (length + 3u) / 4u;
    for (size_t i = 0; i < words; ++i) {
        Bytes reply{0x89, 0x10, 0x00, static_cast<uint8_t>(i + 1), 0, 0, 0, 0};
        // The second condition stops at the end of the data and leaves zeros in a partial last
        // word. The five bytes 0x10 to 0x14 end in the word 0x14, 0, 0, 0.
        for (size_t k = 0; k < 4 && 4 * i + k < data.size(); ++k) {
            reply[4 + k] = data[4 * i + k];
        }
        transport.QueueReply(reply);
    }
}

// Phrase counts for one blob length. A read sends the header and one request per word; a write
// sends as many phrases plus the store. So 0x0123, which is 291 bytes, takes 73 words, 74 read
// phrases and 75 write phrases.
struct FramingCase {
    uint16_t length;
    size_t readPhrases;
    size_t writePhrases;
};

// GoogleTest finds this through argument-dependent lookup, so it has to stay in the namespace of
// FramingCase; otherwise a failing case is printed as raw bytes.
void PrintTo(FramingCase const& c, std::ostream* os) { *os << "length " << c.length; }

class BlobFraming : public ::testing::TestWithParam<FramingCase> {};

TEST_P(BlobFraming, HeaderWordsAndStore)
{
    FramingCase const c = GetParam();
    BlobHeader const header = Header(0x07, c.length);
    Bytes data(c.length);
    for (size_t i = 0; i < data.size(); ++i) {
        // The cast wraps past 0xFF in the long cases, but neighbouring words still differ, so a
        // repeated or skipped word shows.
        data[i] = static_cast<uint8_t>(0x10 + i);
    }

    ScriptedTransport readTransport;
    QueueReadReplies(readTransport, header, data);
    GetBlobWithFeatureReportProtocol read(header);
    read.Execute(readTransport);
    auto const readSent = readTransport.TransmittedData();
    // A wrong count ends the test here, because the checks below index into the list.
    ASSERT_EQ(readSent.size(), c.readPhrases);
    // The high byte of the length is not sent.
    EXPECT_EQ(readSent[0], (Bytes{0x89, 0x10, 0x00, 0x00, 0x07, 0x5A, static_cast<uint8_t>(c.length & 0xFF), 0xC3}));
    for (size_t i = 1; i < readSent.size(); ++i) {
        // A request only names the word it wants; its four data bytes stay zero.
        EXPECT_EQ(readSent[i], (Bytes{0x89, 0x10, 0x00, static_cast<uint8_t>(i), 0, 0, 0, 0}));
        EXPECT_TRUE(readTransport.Transmitted()[i].secret) << "blob words are not logged";
    }
    EXPECT_FALSE(readTransport.Transmitted()[0].secret);
    EXPECT_EQ(read.GetResponsePhraseCount(), c.readPhrases - 1) << "the header echo is not stored";
    // With length 0 no reply is stored, and ValidateResponse would throw.
    if (c.length > 0) {
        read.ValidateResponse();
        Bytes padded = data;
        // The result comes in whole words and is not cut to the header's length: 5 bytes come back
        // as 8, the last three zero.
        padded.resize(((c.length + 3u) / 4u) * 4u, 0);
        EXPECT_EQ(read.GetResult(), padded);
    }

    ScriptedTransport writeTransport;
    // One acknowledgement for each phrase before the store: length 5 gets 0, 1 and 2. At length
    // 1016 the last word is 254, or 0xFE, just below the store's index.
    for (size_t i = 0; i + 1 < c.writePhrases; ++i) {
        writeTransport.QueueReply({0x89, 0x90, 0x00, static_cast<uint8_t>(i), 0, 0, 0, 0});
    }
    writeTransport.QueueReply({0x89, 0x90, 0x00, 0xFF, 0, 0, 0, 0});
    SetBlobWithFeatureReportProtocol write(header, data);
    write.Execute(writeTransport);
    EXPECT_NO_THROW(write.ValidateResponse());
    auto const writeSent = writeTransport.TransmittedData();
    ASSERT_EQ(writeSent.size(), c.writePhrases);
    EXPECT_EQ(writeSent[0], (Bytes{0x89, 0x90, 0x00, 0x00, 0x07, 0x5A, static_cast<uint8_t>(c.length & 0xFF), 0xC3}));
    for (size_t i = 1; i + 1 < writeSent.size(); ++i) {
        Bytes expected{0x89, 0x90, 0x00, static_cast<uint8_t>(i), 0, 0, 0, 0};
        // Phrase i carries word i - 1, because the header took index 0. With 5 bytes, phrase 2
        // starts at data[4] and is filled up with zeros.
        for (size_t k = 0; k < 4 && 4 * (i - 1) + k < data.size(); ++k) {
            expected[4 + k] = data[4 * (i - 1) + k];
        }
        EXPECT_EQ(writeSent[i], expected);
        EXPECT_TRUE(writeTransport.Transmitted()[i].secret);
    }
    EXPECT_EQ(writeSent.back(), (Bytes{0x89, 0x90, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x00}));
    EXPECT_FALSE(writeTransport.Transmitted().back().secret);
}

// The lengths cover no words at all, a partial last word, a length above 255 of which only the low
// byte 0x23 is sent, and the largest length accepted.
INSTANTIATE_TEST_SUITE_P(Lengths, BlobFraming,
                         ::testing::Values(FramingCase{0, 1, 2}, FramingCase{5, 3, 4}, FramingCase{0x0123, 74, 75},
                                           FramingCase{1016, 255, 256}));

// Execute succeeds on the header echo alone. Since the echo is not stored, ValidateResponse finds
// no replies and throws.
TEST(BlobTransferTest, EmptyReadHasNothingToValidate)
{
    ScriptedTransport transport;
    BlobHeader const header = Header(0x07, 0);
    QueueReadReplies(transport, header, {});
    GetBlobWithFeatureReportProtocol read(header);
    read.Execute(transport);
    auto const e = CatchProtocol([&] { read.ValidateResponse(); });
    EXPECT_EQ(e.GetMessage(), "No response has been received from reader");
    EXPECT_EQ(e.GetLine(), 45);
}

TEST(BlobTransferTest, HeaderEchoMismatchStopsTheRead)
{
    ScriptedTransport transport;
    // The last byte is 0xC4 where the header holds 0xC3. The echo is compared during Execute, so
    // the read ends before the first word request.
    transport.QueueReply({0x89, 0x10, 0x00, 0x00, 0x07, 0x5A, 0x05, 0xC4});
    GetBlobWithFeatureReportProtocol read(Header(0x07, 5));
    auto const e = CatchProtocol([&] { read.Execute(transport); });
    EXPECT_EQ(e.GetMessage(), "Header Verification failed");
    EXPECT_EQ(e.GetFile(), "GetBlobWithFeatureReportProtocol");
    EXPECT_EQ(e.GetLine(), 39);
    EXPECT_EQ(e.GetFunction(), "verifyHeader");
    EXPECT_EQ(transport.Transmitted().size(), 1u) << "no word is requested after a bad echo";
}

TEST(BlobTransferTest, ReadRepliesMustCarryTheirWordNumber)
{
    // Each bad reply takes the place of word 2 in an 8-byte blob: index 3 instead of 2, a nonzero
    // byte 2, only seven bytes, and the write code 0x90. Execute stores it unjudged and
    // ValidateResponse refuses it.
    for (Bytes const& bad : {Bytes{0x89, 0x10, 0x00, 0x03, 1, 2, 3, 4}, Bytes{0x89, 0x10, 0x01, 0x02, 1, 2, 3, 4},
                            Bytes{0x89, 0x10, 0x00, 0x02, 1, 2, 3}, Bytes{0x89, 0x90, 0x00, 0x02, 1, 2, 3, 4}}) {
        ScriptedTransport transport;
        BlobHeader const header = Header(0x07, 8);
        transport.QueueReply({0x89, 0x10, 0x00, 0x00, 0x07, 0x5A, 0x08, 0xC3});
        transport.QueueReply({0x89, 0x10, 0x00, 0x01, 1, 2, 3, 4});
        transport.QueueReply(bad);
        GetBlobWithFeatureReportProtocol read(header);
        read.Execute(transport);
        auto const e = CatchProtocol([&] { read.ValidateResponse(); });
        EXPECT_EQ(e.GetMessage(), "Invalid response packet has been received for GetBlob command");
        EXPECT_EQ(e.GetLine(), 50);
    }
}

TEST(BlobTransferTest, WriteAcknowledgementsAreNumberedFromTheHeader)
{
    struct Case {
        std::vector<Bytes> acks;
        int line; // 0: accepted
    };
    // In order: accepted, although the header and store acknowledgements carry nonzero data bytes;
    // a header acknowledgement numbered 1; a word acknowledgement one byte short; a store
    // acknowledgement numbered 2; and one with the read code 0x10. Faults in header or word
    // acknowledgements report 43, faults in the store's report 47.
    std::vector<Case> const cases{
        {{{0x89, 0x90, 0, 0, 9, 9, 9, 9}, {0x89, 0x90, 0, 1, 0, 0, 0, 0}, {0x89, 0x90, 0, 0xFF, 1, 1, 1, 1}}, 0},
        {{{0x89, 0x90, 0, 1, 0, 0, 0, 0}, {0x89, 0x90, 0, 1, 0, 0, 0, 0}, {0x89, 0x90, 0, 0xFF, 0, 0, 0, 0}}, 43},
        {{{0x89, 0x90, 0, 0, 0, 0, 0, 0}, {0x89, 0x90, 0, 1, 0, 0, 0}, {0x89, 0x90, 0, 0xFF, 0, 0, 0, 0}}, 43},
        {{{0x89, 0x90, 0, 0, 0, 0, 0, 0}, {0x89, 0x90, 0, 1, 0, 0, 0, 0}, {0x89, 0x90, 0, 2, 0, 0, 0, 0}}, 47},
        {{{0x89, 0x90, 0, 0, 0, 0, 0, 0}, {0x89, 0x90, 0, 1, 0, 0, 0, 0}, {0x89, 0x10, 0, 0xFF, 0, 0, 0, 0}}, 47},
    };
    for (auto const& c : cases) {
        ScriptedTransport transport;
        transport.QueueReplies(c.acks);
        SetBlobWithFeatureReportProtocol write(Header(0x07, 3), {1, 2, 3});
        write.Execute(transport);
        EXPECT_EQ(transport.Transmitted().size(), 3u) << "every phrase goes out before the acks are judged";
        if (c.line == 0) {
            EXPECT_NO_THROW(write.ValidateResponse());
            continue;
        }
        auto const e = CatchProtocol([&] { write.ValidateResponse(); });
        EXPECT_EQ(e.GetMessage(), "Invalid ACK data has been received for SetBlob command");
        EXPECT_EQ(e.GetLine(), c.line);
    }
    // Without Execute there are no acknowledgements at all, which is reported from a place of its
    // own.
    SetBlobWithFeatureReportProtocol unsent(Header(0x07, 3), {1, 2, 3});
    EXPECT_EQ(CatchProtocol([&] { unsent.ValidateResponse(); }).GetLine(), 38);
}

TEST(BlobTransferTest, BlobsBeyondTheirMaximumAreRefusedBeforeSending)
{
    // From 1017 bytes on, the 255th word would carry the store marker's index
    // 0xFF, and longer blobs wrap the one-byte index onto the header's 0.
    for (uint16_t const length : {1017, 1020, 0xFFFF}) {
        // The lambda only constructs the object and there is no transport, so the refusal has to
        // come from the constructor.
        auto const r = CatchProtocol([&] { GetBlobWithFeatureReportProtocol(Header(0x07, length)); });
        EXPECT_EQ(r.GetMessage(), "Blob data length " + std::to_string(length) + " exceeds maximum blob size of 1016 bytes");
        EXPECT_EQ(r.GetFile(), "GetBlobWithFeatureReportProtocol");
        auto const w = CatchProtocol([&] { SetBlobWithFeatureReportProtocol(Header(0x07, length), Bytes(length)); });
        EXPECT_EQ(w.GetMessage(), "Blob data length " + std::to_string(length) + " exceeds maximum blob size of 1016 bytes");
        EXPECT_EQ(w.GetFile(), "SetBlobWithFeatureReportProtocol");
    }
}

TEST(BlobTransferTest, ShortWriteDataIsPaddedNotReadPast)
{
    ScriptedTransport transport;
    transport.QueueReplies({{0x89, 0x90, 0, 0, 0, 0, 0, 0},
                            {0x89, 0x90, 0, 1, 0, 0, 0, 0},
                            {0x89, 0x90, 0, 2, 0, 0, 0, 0},
                            {0x89, 0x90, 0, 0xFF, 0, 0, 0, 0}});
    // The header announces 6 bytes, hence two words, but only one byte is supplied. The word count
    // follows the header and the five missing bytes go out as zeros.
    SetBlobWithFeatureReportProtocol write(Header(0x07, 6), {0xAA});
    write.Execute(transport);
    auto const sent = transport.TransmittedData();
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[1], (Bytes{0x89, 0x90, 0x00, 0x01, 0xAA, 0x00, 0x00, 0x00}));
    EXPECT_EQ(sent[2], (Bytes{0x89, 0x90, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00}));
}

// Records whether each receive was asked for as secret.
class SecretReceiveTransport : public ScriptedTransport {
public:
    std::vector<uint8_t> receive(VelTransport::TransportPayload& payload) override
    {
        // Noted before delegating, so a receive that throws is recorded too.
        receiveSecrets.push_back(payload.secret);
        return ScriptedTransport::receive(payload);
    }
    std::vector<bool> receiveSecrets;
};

TEST(BlobTransferTest, WordRepliesAreReadAsSecret)
{
    // The read's words come back in the replies; the header echo and the
    // store acknowledgement carry no data.
    BlobHeader const header = Header(0x07, 8);
    SecretReceiveTransport readTransport;
    QueueReadReplies(readTransport, header, {1, 2, 3, 4, 5, 6, 7, 8});
    GetBlobWithFeatureReportProtocol read(header);
    read.Execute(readTransport);
    EXPECT_EQ(readTransport.receiveSecrets, (std::vector<bool>{false, true, true}));

    SecretReceiveTransport writeTransport;
    writeTransport.QueueReplies({{0x89, 0x90, 0, 0, 0, 0, 0, 0},
                                 {0x89, 0x90, 0, 1, 0, 0, 0, 0},
                                 {0x89, 0x90, 0, 2, 0, 0, 0, 0},
                                 {0x89, 0x90, 0, 0xFF, 0, 0, 0, 0}});
    SetBlobWithFeatureReportProtocol write(header, {1, 2, 3, 4, 5, 6, 7, 8});
    write.Execute(writeTransport);
    // The acknowledgements of the words are received as secret as well; only those of the header
    // and the store are not.
    EXPECT_EQ(writeTransport.receiveSecrets, (std::vector<bool>{false, true, true, false}));
}

} // namespace
