#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <thread>
#include <string>
#include <vector>

#include "ExtendedConfiguration.h"
#include "FeatureReportCommandTestSupport.h"
#include "FirmwareVersions.h"
#include "HashData.h"
#include "ProtocolTypes.h"
#include "ScriptedTransport.h"
#include "SimulatedFeatureReportGroups.h"
#include "SimulatedFeatureReportReader.h"
#include "transport/TransportException.h"
#include "commands/BeepWithFeatureReportProtocol.h"
#include "commands/ConfigureModuleStateWithFeatureReportProtocol.h"
#include "commands/CopyConfigurationWithFeatureReportProtocol.h"
#include "commands/EnableTransparentModeWithFeatureReportProtocol.h"
#include "commands/GetActiveConfigurationWithFeatureReportProtocol.h"
#include "commands/GetBeeperVolumeWithFeatureReportProtocol.h"
#include "commands/GetBleConfigurationWithFeatureReportProtocol.h"
#include "commands/GetCardAnalyzerDataWithFeatureReportProtocol.h"
#include "commands/GetCardAnalyzerStatusWithFeatureReportProtocol.h"
#include "commands/GetCardBitCountWithFeatureReportProtocol.h"
#include "commands/GetCardDataWithFeatureReportProtocol.h"
#include "commands/GetConfigurationBlock2WithFeatureReportProtocol.h"
#include "commands/GetConfigurationBlock3WithFeatureReportProtocol.h"
#include "commands/GetControlFirmwareVersionWithFeatureReportProtocol.h"
#include "commands/GetESNWithFeatureReportProtocol.h"
#include "commands/GetExtendedConfigurationWithFeatureReportProtocol.h"
#include "commands/GetInstalledHardwareWithFeatureReportProtocol.h"
#include "commands/GetLuidWithFeatureReportProtocol.h"
#include "commands/GetMifareWriterStatusWithFeatureReportProtocol.h"
#include "commands/GetPartNumberWithFeatureReportProtocol.h"
#include "commands/GetQueuedIdWithFeatureReportProtocol.h"
#include "commands/GetStringWithFeatureReportProtocol.h"
#include "commands/GetSupportedCardsWithFeatureReportProtocol.h"
#include "commands/GetSystemUptimeWithFeatureReportProtocol.h"
#include "commands/GetTransparentModeStatusWithFeatureReportProtocol.h"
#include "commands/LoadStoredDefaultsWithFeatureReportProtocol.h"
#include "commands/MifareWriterFormatCardWithFeatureReportProtocol.h"
#include "commands/SetActiveConfigurationWithFeatureReportProtocol.h"
#include "commands/SetBeeperVolumeWithFeatureReportProtocol.h"
#include "commands/SetBleConfigurationWithFeatureReportProtocol.h"
#include "commands/SetCardAnalyzerControlWithFeatureReportProtocol.h"
#include "commands/SetConfigurationBlock3WithFeatureReportProtocol.h"
#include "commands/SetExtendedConfigurationWithFeatureReportProtocol.h"
#include "commands/SetLuidWithFeatureReportProtocol.h"
#include "commands/WriteConfigurationWithFeatureReportProtocol.h"
#include "hidapi_standin/HidApiStandIn.h"
#include "transport/UsbHidTransport.h"

namespace {

using namespace FeatureReportCommandTest;
using namespace VelProtocol;
using VelTestSupport::SimulatedFault;
using VelTestSupport::SimulatedFeatureReportReader;
using VelTestSupport::SimulatedReaderState;

using Setup = std::function<void(SimulatedReaderState&)>;
using Exchange = std::function<void(VelTransport::Transport&, SimulatedFeatureReportReader&)>;

// One row of the exchange table. The setup fills the reader state before the transport is
// connected; run then receives the transport for the commands and the reader itself, so a case can
// compare the decoded reply with the state behind it.
struct ExchangeCase {
    char const* name;
    Setup setup;
    Exchange run;
};

// Every case runs its commands against a fresh simulated reader behind the
// scripted transport; no reply is scripted, so every answer is the reader's.
std::vector<ExchangeCase> const kExchanges = {
    {"beeps are recorded with their count byte", [](SimulatedReaderState&) {},
     [](VelTransport::Transport& t, SimulatedFeatureReportReader& reader) {
         // The recorded byte holds the count in its low bits and marks a long beep with 0x80: two
         // long beeps give 0x80 + 2 = 0x82, one short beep gives 0x01. The vector comparison also
         // fixes the order and shows that nothing else was recorded.
         BeepWithFeatureReportProtocol{2, BEEP_DURATION::Long}.Execute(t);
         BeepWithFeatureReportProtocol{1, BEEP_DURATION::Short}.Execute(t);
         EXPECT_EQ(reader.GetState().beeps, (Bytes{0x82, 0x01}));
     }},
    {"beeper volume write, then read", [](SimulatedReaderState&) {},
     [](VelTransport::Transport& t, SimulatedFeatureReportReader&) {
         // The read uses a separate command object, so Level2 has to come back from the reader and
         // cannot be a value left over in the setter.
         SetBeeperVolumeWithFeatureReportProtocol set{BeepVolume::Level2};
         set.Execute(t);
         set.ValidateResponse();
         GetBeeperVolumeWithFeatureReportProtocol get;
         get.Execute(t);
         EXPECT_EQ(get.GetResult(), BeepVolume::Level2);
     }},
    {"active configuration select and read", [](SimulatedReaderState& s) { s.activeConfigurationWord = 0x1234; },
     [](VelTransport::Transport& t, SimulatedFeatureReportReader&) {
         // Configuration numbers count from zero. With four configurations 2 is valid, and it
         // comes back unchanged as FirstValue.
         SetActiveConfigurationWithFeatureReportProtocol set{uint8_t{2}};
         set.Execute(t);
         set.ValidateResponse();
         GetActiveConfigurationWithFeatureReportProtocol get;
         get.Execute(t);
         get.ValidateResponse();
         ActiveConfigurationInformation const r = get.ParseResult();
         EXPECT_EQ(r.FirstValue, 2);
         EXPECT_EQ(r.ConfigurationCount, 4);
         // The word is the one seeded in the setup; selecting a configuration must leave it alone.
         EXPECT_EQ(r.WordValue, 0x1234);
     }},
    {"a configuration number beyond the count is refused", [](SimulatedReaderState&) {},
     [](VelTransport::Transport& t, SimulatedFeatureReportReader&) {
         // With a count of 4 the valid numbers are 0 to 3, so 4 is the first one refused. The
         // refusal travels in the reply: Execute completes, and the exception comes from
         // ValidateResponse.
         SetActiveConfigurationWithFeatureReportProtocol set{uint8_t{4}};
         set.Execute(t);
         EXPECT_THROW(set.ValidateResponse(), ProtocolException);
     }},
    {"block write goes to the active configuration and reads back", [](SimulatedReaderState&) {},
     [](VelTransport::Transport& t, SimulatedFeatureReportReader& reader) {
         // Block writes carry no configuration number, so the target has to be selected first.
         // Without this step the block would not land in configuration 1, where the state check
         // below looks for it.
         SetActiveConfigurationWithFeatureReportProtocol{uint8_t{1}}.Execute(t);
         ReaderConfigurationBlock3 block = ReaderConfigurationBlock3::FromVector(P({1, 2, 3, 4, 0x12, 6, 7, 8}));
         SetConfigurationBlock3WithFeatureReportProtocol{block}.Execute(t);
         GetConfigurationBlock3WithFeatureReportProtocol get;
         get.Execute(t);
         EXPECT_EQ(get.GetResult(), block);
         SimulatedReaderState const s = reader.GetState();
         // The indexes are location, configuration and block, counted from zero: location 0,
         // configuration 1, block 3 at index 2. The next check makes sure that configuration 0
         // kept its empty block.
         EXPECT_EQ(s.locations[0][1][2], (SimulatedReaderState::Block{1, 2, 3, 4, 0x12, 6, 7, 8}));
         EXPECT_EQ(s.locations[0][0][2], SimulatedReaderState::Block{});
     }},
    {"a block read between two codes is a read, not a write", [](SimulatedReaderState& s) {
         // Block 2 sits at index 1. Its byte 2 holds the hold time, so 0x14 must be decoded as 20.
         s.locations[0][0][1] = {0, 0, 0x14, 0, 0, 0, 1, 0xF0};
     },
     [](VelTransport::Transport& t, SimulatedFeatureReportReader& reader) {
         GetConfigurationBlock2WithFeatureReportProtocol get;
         get.Execute(t);
         EXPECT_EQ(get.GetResult().DataHoldTime, 20);
         // The beep follows the read directly to show that the reader is not still waiting for
         // block data. It must be recorded as a beep, and byte 2 of the stored block must still be
         // 0x14 afterwards.
         BeepWithFeatureReportProtocol{1, BEEP_DURATION::Short}.Execute(t);
         EXPECT_EQ(reader.GetState().beeps.size(), 1u);
         EXPECT_EQ(reader.GetState().locations[0][0][1][2], 0x14);
     }},
    {"copy, write to storage and load stored defaults", [](SimulatedReaderState& s) {
         // The nines exist in location 3 alone, the factory defaults, so finding them elsewhere
         // later proves that they were copied there.
         s.locations[3][0][0] = {9, 9, 9, 9, 9, 9, 9, 9};
     },
     [](VelTransport::Transport& t, SimulatedFeatureReportReader& reader) {
         // The order of the three commands matters. The copy brings the nines to Stored2, loading
         // the stored defaults brings them to location 0, and the write then puts location 0 into
         // location 1. Writing before loading would store the old contents of location 0.
         CopyConfigurationWithFeatureReportProtocol copy{ConfigurationLocation::FactoryDefaults,
                                                         ConfigurationLocation::Stored2, uint8_t{0}, uint8_t{0}};
         copy.Execute(t);
         copy.ValidateResponse();
         LoadStoredDefaultsWithFeatureReportProtocol{}.Execute(t);
         WriteConfigurationWithFeatureReportProtocol{}.Execute(t);
         SimulatedReaderState const s = reader.GetState();
         EXPECT_EQ(s.locations[0][0][0][0], 9);
         EXPECT_EQ(s.locations[1][0][0][0], 9);
         EXPECT_EQ(s.writeConfigurationCount, 1u);
         EXPECT_EQ(s.loadStoredDefaultsCount, 1u);
     }},
    {"the factory defaults are never a destination", [](SimulatedReaderState&) {},
     [](VelTransport::Transport& t, SimulatedFeatureReportReader&) {
         // The copy is refused through the reply, so Execute itself must succeed and the exception
         // is expected from ValidateResponse alone.
         CopyConfigurationWithFeatureReportProtocol copy{ConfigurationLocation::Stored1,
                                                         ConfigurationLocation::FactoryDefaults, uint8_t{0}, uint8_t{0}};
         copy.Execute(t);
         EXPECT_THROW(copy.ValidateResponse(), ProtocolException);
     }},
    {"card present: bit count and data", [](SimulatedReaderState& s) {
         s.cardPresent = true;
         s.cardBitCount = 26;
         // Byte i holds i + 1, so the values run from 1 to 32 without a repeat. Checking the first
         // and the last byte then shows that the pages of the reply were joined in order and to
         // the full length.
         for (uint8_t i = 0; i < 32; ++i) {
             s.cardData[i] = static_cast<uint8_t>(i + 1);
         }
     },
     [](VelTransport::Transport& t, SimulatedFeatureReportReader&) {
         GetCardBitCountWithFeatureReportProtocol bits;
         bits.Execute(t);
         EXPECT_EQ(bits.GetResult(), 26);
         GetCardDataWithFeatureReportProtocol data{GetCardDataSizeParameters::ThirtyTwoBytes};
         data.Execute(t);
         Bytes const r = data.GetResult();
         EXPECT_EQ(r[0], 1);
         EXPECT_EQ(r[31], 32);
     }},
    {"no card: zero bits and zero data", [](SimulatedReaderState& s) {
         // The card is not marked present although a bit count and a data byte are set. The reader
         // must hide both, so leftovers in the state do not look like a card.
         s.cardBitCount = 26;
         s.cardData[0] = 0xAA;
     },
     [](VelTransport::Transport& t, SimulatedFeatureReportReader&) {
         GetCardBitCountWithFeatureReportProtocol bits;
         bits.Execute(t);
         EXPECT_EQ(bits.GetResult(), 0);
         GetCardDataWithFeatureReportProtocol data{GetCardDataSizeParameters::EightBytes};
         data.Execute(t);
         // The result is 32 bytes long even though eight bytes were asked for; without a card they
         // are zeros.
         EXPECT_EQ(data.GetResult(), Bytes(32, 0));
     }},
    {"identity texts", [](SimulatedReaderState& s) {
         s.partNumber = "VX-2000-RF";
         // Sixteen characters fill half of the 32-character field, so the result below carries
         // sixteen zero characters. They are part of the returned string, which is why the
         // expected value is built with an explicit length.
         s.esn = "0123456789ABCDEF";
         s.strings[7] = "Firmware 12";
         s.strings[2] = "ABCDEFGH";
     },
     [](VelTransport::Transport& t, SimulatedFeatureReportReader&) {
         GetPartNumberWithFeatureReportProtocol part;
         part.Execute(t);
         EXPECT_EQ(part.GetResult(), "VX-2000-RF");
         GetESNWithFeatureReportProtocol esn;
         esn.Execute(t);
         EXPECT_EQ(esn.GetResult(), std::string("0123456789ABCDEF") + std::string(16, '\0'));
         GetStringWithFeatureReportProtocol seven{GetStringIndex::String7};
         seven.Execute(t);
         seven.ValidateResponse();
         EXPECT_EQ(seven.GetResult(), "Firmware 12");
         GetStringWithFeatureReportProtocol two{GetStringIndex::String2};
         two.Execute(t);
         // A string ends at a zero byte. Eight characters fill the first page completely and leave
         // no room for it, so a second page has to be fetched before the command can stop.
         EXPECT_EQ(two.GetResponsePhraseCount(), 2u) << "eight characters end on a zero page";
         EXPECT_EQ(two.GetResult(), "ABCDEFGH");
         // Index 5 was not set up, and a string without text must read as empty instead of
         // failing.
         GetStringWithFeatureReportProtocol missing{GetStringIndex::String5};
         missing.Execute(t);
         EXPECT_EQ(missing.GetResult(), "");
     }},
    {"supported cards with an aligned end mark", [](SimulatedReaderState& s) { s.supportedCards = {1, 2, 3, 4, 5}; },
     [](VelTransport::Transport& t, SimulatedFeatureReportReader&) {
         GetSupportedCardsWithFeatureReportProtocol cards;
         cards.Execute(t);
         // A code takes two bytes, so a page of eight bytes holds four. The fifth code opens the
         // second page and is followed there by the zero code that ends the list: two pages in
         // total.
         EXPECT_EQ(cards.GetResponsePhraseCount(), 2u);
         EXPECT_EQ(cards.GetResult(), (std::vector<uint16_t>{1, 2, 3, 4, 5}));
     }},
    {"supported cards of four codes need an all-zero page", [](SimulatedReaderState& s) {
         // Four codes use up the eight bytes of the first page, so the end mark can only arrive on
         // a page of its own. None of these codes contains a zero byte, which keeps the page from
         // showing two zeros in a row.
         s.supportedCards = {0x0101, 0x0202, 0x0303, 0x0404};
     },
     [](VelTransport::Transport& t, SimulatedFeatureReportReader&) {
         GetSupportedCardsWithFeatureReportProtocol cards;
         cards.Execute(t);
         EXPECT_EQ(cards.GetResponsePhraseCount(), 2u);
         EXPECT_EQ(cards.GetResult().size(), 4u);
     }},
    {"a code with high byte 00 before one with low byte 00 reads as an unaligned end mark", [](SimulatedReaderState& s) {
         // Codes are sent low byte first, so the page starts 05 00 00 01. The two zeros in the
         // middle belong to different codes, yet they count as the end mark. Reading stops after
         // one page with its four codes, and 0x0404 is not fetched.
         s.supportedCards = {0x0005, 0x0100, 0x0202, 0x0303, 0x0404};
     },
     [](VelTransport::Transport& t, SimulatedFeatureReportReader&) {
         GetSupportedCardsWithFeatureReportProtocol cards;
         cards.Execute(t);
         EXPECT_EQ(cards.GetResponsePhraseCount(), 1u);
         EXPECT_EQ(cards.GetResult(), (std::vector<uint16_t>{0x0005, 0x0100, 0x0202, 0x0303}));
     }},
    {"firmware versions, installed hardware, uptime", [](SimulatedReaderState& s) {
         // The second part of the key is the module type, so this entry answers the request for
         // module type 2 below.
         s.firmwareVersions[{0, 2}] = {1, 2, 3, 4};
         // The hardware words are bit masks. 0x05 sets bits 0 and 2, hence entries 0 and 2 are
         // installed and entry 1 is not; 0x3FF sets bits 0 to 9, so entry 9 is the last one
         // supported.
         s.installedHardware = 0x05;
         s.supportedHardware = 0x3FF;
         // Four different bytes make a wrong byte order visible in the decoded uptime.
         s.uptime = 0x01020304;
     },
     [](VelTransport::Transport& t, SimulatedFeatureReportReader&) {
         GetControlFirmwareVersionWithFeatureReportProtocol control{static_cast<FirmwareVersionModuleType>(2)};
         control.Execute(t);
         MicrocontrollerFirmwareVersion const v = control.GetResult();
         EXPECT_EQ(Bytes(v.VersionBytes, v.VersionBytes + 4), (Bytes{1, 2, 3, 4}));
         EXPECT_EQ(v.ModuleType, 2);
         GetInstalledHardwareWithFeatureReportProtocol hardware;
         hardware.Execute(t);
         InstalledHardwareInformation const h = hardware.GetResult();
         EXPECT_TRUE(h.Installed[0]);
         EXPECT_FALSE(h.Installed[1]);
         EXPECT_TRUE(h.Installed[2]);
         EXPECT_TRUE(h.Supported[9]);
         GetSystemUptimeWithFeatureReportProtocol uptime;
         uptime.Execute(t);
         EXPECT_EQ(uptime.GetResult(), 0x01020304u);
     }},
    {"LUID write, then read", [](SimulatedReaderState&) {},
     [](VelTransport::Transport& t, SimulatedFeatureReportReader&) {
         SetLuidWithFeatureReportProtocol{uint16_t{0x1234}}.Execute(t);
         GetLuidWithFeatureReportProtocol get;
         get.Execute(t);
         get.ValidateResponse();
         LuidResponseInformation const r = get.GetResult();
         // The identifier is reported low byte first, so 0x1234 appears as 0x34 and then 0x12.
         EXPECT_EQ(r.Luid[0], 0x34);
         EXPECT_EQ(r.Luid[1], 0x12);
     }},
    {"queued identifier and its flags", [](SimulatedReaderState& s) {
         // The first and the last of the 32 card bytes are marked, so a page that is lost or out
         // of order shows up. The word and the single byte that follow have values of their own to
         // tell the fields apart.
         s.queuedCardData[0] = 0x11;
         s.queuedCardData[31] = 0x22;
         s.queuedWord = 0xBEEF;
         s.queuedByteC = 7;
     },
     [](VelTransport::Transport& t, SimulatedFeatureReportReader& reader) {
         GetQueuedIdWithFeatureReportProtocol queued{static_cast<QueuedIdFlagParameters>(3)};
         queued.Execute(t);
         QueuedIdInformation const r = queued.GetResult();
         EXPECT_EQ(r.CardData[0], 0x11);
         EXPECT_EQ(r.CardData[31], 0x22);
         EXPECT_EQ(r.Value, 0xBEEF);
         EXPECT_EQ(r.ByteC, 7);
         // The flags have no effect on the checked result, so the recorded request is the place to
         // see that the value 3 reached the reader.
         EXPECT_EQ(reader.GetState().lastQueuedIdFlags, 3);
     }},
    {"BLE settings, transparent mode and module state", [](SimulatedReaderState& s) { s.moduleStates[3] = 1; },
     [](VelTransport::Transport& t, SimulatedFeatureReportReader&) {
         BleConfiguration ble;
         // Setting every bit shows which ones survive the round trip: 0xFF comes back as 0x9F, so
         // bits 5 and 6 (0x60) are dropped.
         ble.Settings = 0xFF;
         // A negative value checks that the byte is read back as signed; taken as unsigned, -46
         // would come back as 210.
         ble.TapInRssi = -46;
         ble.TxPower = -8;
         SetBleConfigurationWithFeatureReportProtocol set{ble};
         set.Execute(t);
         set.ValidateResponse();
         GetBleConfigurationWithFeatureReportProtocol get;
         get.Execute(t);
         get.ValidateResponse();
         EXPECT_EQ(get.GetResult().Settings, 0x9F);
         EXPECT_EQ(get.GetResult().TapInRssi, -46);
         EnableTransparentModeWithFeatureReportProtocol enable{uint8_t{1}};
         enable.Execute(t);
         enable.ValidateResponse();
         GetTransparentModeStatusWithFeatureReportProtocol status;
         status.Execute(t);
         EXPECT_EQ(status.GetResult().Supported, 1);
         EXPECT_EQ(static_cast<int>(status.GetResult().State), 1);
         // Module 3 starts in state 1 and is set to 2, so the result cannot be mistaken for the
         // seeded value.
         ConfigureModuleStateWithFeatureReportProtocol module{ReaderModuleAction::Write,
                                                              static_cast<ReaderModuleId>(3),
                                                              static_cast<ReaderModuleState>(2)};
         module.Execute(t);
         module.ValidateResponse();
         EXPECT_EQ(module.GetResult(), static_cast<ReaderModuleState>(2));
         // Module 9 has no entry in the state. The reader still replies, and the refusal appears
         // when that reply is validated.
         ConfigureModuleStateWithFeatureReportProtocol unknown{ReaderModuleAction::Read,
                                                               static_cast<ReaderModuleId>(9),
                                                               static_cast<ReaderModuleState>(1)};
         unknown.Execute(t);
         EXPECT_THROW(unknown.ValidateResponse(), ProtocolException);
     }},
    {"a reader without transparent mode answers zeros", [](SimulatedReaderState& s) { s.transparentModeSupported = false; },
     [](VelTransport::Transport& t, SimulatedFeatureReportReader&) {
         // Enabling is answered with zeros, which ValidateResponse rejects. The status query is
         // still a valid exchange and simply reports the mode as not supported, so it must not
         // throw.
         EnableTransparentModeWithFeatureReportProtocol enable{uint8_t{1}};
         enable.Execute(t);
         EXPECT_THROW(enable.ValidateResponse(), ProtocolException);
         GetTransparentModeStatusWithFeatureReportProtocol status;
         status.Execute(t);
         EXPECT_EQ(status.GetResult().Supported, 0);
     }},
    {"card analyzer: control, status and the two-card example", [](SimulatedReaderState& s) {
         s.cardAnalyzerStatus = 0x0102;
         // A card entry holds the type, the bit count and the data. The second has neither bits
         // nor data, which checks that an empty entry still takes its place in the reply.
         s.analysedCards = {{0x26, 26, {0x11, 0x22, 0x33, 0x44}}, {0x05, 0, {}}};
     },
     [](VelTransport::Transport& t, SimulatedFeatureReportReader& reader) {
         SetCardAnalyzerControlWithFeatureReportProtocol control{CardAnalyzerControlParameter::Value1};
         control.Execute(t);
         control.ValidateResponse();
         EXPECT_EQ(reader.GetState().cardAnalyzerControl, 1);
         GetCardAnalyzerStatusWithFeatureReportProtocol status;
         status.Execute(t);
         EXPECT_EQ(status.GetResult(), 0x0102);
         // The command takes the number of cards and a vector with an element for each of them,
         // here two and two.
         GetCardAnalyzerDataWithFeatureReportProtocol data(2, std::vector<CardAnalyzerData>(2));
         data.Execute(t);
         data.ValidateResponse();
         std::vector<CardAnalyzerData> const cards = data.GetResult();
         // Card data is delivered from the end of the 32-byte field: seeded byte i lands at index
         // 31 - i. Byte 0 (0x11) is therefore at 31 and byte 3 (0x44) at 28.
         EXPECT_EQ(cards[0].Data[31], 0x11);
         EXPECT_EQ(cards[0].Data[28], 0x44);
         EXPECT_EQ(cards[1].CardType, 5);
     }},
    {"MIFARE writer error code and status", [](SimulatedReaderState& s) {
         s.mifareWriterErrorCode = 5;
         s.mifareWriterStatus = {0x0A, 0x0B, 0x0C, 0x0D};
     },
     [](VelTransport::Transport& t, SimulatedFeatureReportReader& reader) {
         MifareWriterFormatCardWithFeatureReportProtocol format;
         format.Execute(t);
         // The block is used instead of EXPECT_THROW because the text matters: it must contain the
         // error code 5 from the setup. ADD_FAILURE reports a missing exception but lets the case
         // go on to the status query.
         try {
             format.ValidateResponse();
             ADD_FAILURE() << "no exception";
         } catch (ProtocolException const& error) {
             EXPECT_EQ(error.GetMessage(), "MifareWriterFormatCard command was failed with error code: 5");
         }
         GetMifareWriterStatusWithFeatureReportProtocol status;
         status.Execute(t);
         status.ValidateResponse();
         MifareWriterStatus const r = status.GetResult();
         // The first and the third status byte change places on the way: 0A 0B 0C 0D is decoded as
         // 0C 0B 0A 0D.
         EXPECT_EQ(Bytes(r.Status, r.Status + 4), (Bytes{0x0C, 0x0B, 0x0A, 0x0D}));
         // The format request and the status request are both recorded, including the one that was
         // answered with an error.
         EXPECT_EQ(reader.GetState().mifareWriterRequests.size(), 2u);
     }},
    {"extended configuration write, then read", [](SimulatedReaderState&) {},
     [](VelTransport::Transport& t, SimulatedFeatureReportReader& reader) {
         // The image has the full 128 bytes. Its first and last bytes get values that differ from
         // the 0xFF filling, so a shifted or cut-off transfer breaks the comparison with what is
         // read back.
         Bytes image(128, 0xFF);
         Bytes const head = {0x14, 0x41, 0x20, 0x10, 0xCA, 0x42, 0x08, 0x1A};
         std::copy(head.begin(), head.end(), image.begin());
         image[126] = 0x01;
         image[127] = 0x24;
         VelCommon::ExtendedConfiguration const written = VelCommon::ExtendedConfiguration::FromVector(image);
         VelCommon::HashData hash{};
         // A single byte is set, at the very end of the second part. It must arrive there while
         // the first part stays zero, which would reveal swapped or shifted hash parts.
         hash.SecondHashPart[15] = 0x77;
         SetExtendedConfigurationWithFeatureReportProtocol{written, hash}.Execute(t);
         GetExtendedConfigurationWithFeatureReportProtocol read;
         read.Execute(t);
         read.ValidateResponse();
         EXPECT_EQ(read.GetResult(), written);
         SimulatedReaderState const s = reader.GetState();
         EXPECT_EQ(s.secondHashPart[15], 0x77);
         EXPECT_EQ(s.firstHashPart, (std::array<uint8_t, 16>{}));
     }},
};

// Runs the table with a new reader and transport per row, so state, faults and counters do not
// carry over. The trace adds the row's name to failures. An exception that a case does not catch
// leaves the loop, and the rows after it are not run.
TEST(SimulatedFeatureReportReader, AnswersTheCommandsAsTheReaderDoes)
{
    for (auto const& c : kExchanges) {
        SCOPED_TRACE(c.name);
        auto reader = std::make_shared<SimulatedFeatureReportReader>();
        reader->WithState([&](SimulatedReaderState& s) { c.setup(s); });
        ScriptedTransport transport;
        transport.AttachDevice(reader);
        c.run(transport, *reader);
        // An unrecognised request may still get an answer that a command accepts. Checking the
        // list here makes such a case fail even when its own expectations hold.
        EXPECT_TRUE(reader->UnknownRequests().empty());
    }
}

// Faults: what the commands see when the reader misbehaves.
TEST(SimulatedFeatureReportReader, InjectedFaultsReachTheCommands)
{
    // The inject step prepares the reader, run performs the commands that are to fail, and message
    // is compared with the complete exception text, so changing the wording of an error means
    // changing it here too.
    struct Case {
        char const* name;
        std::function<void(SimulatedFeatureReportReader&)> inject;
        std::function<void(VelTransport::Transport&)> run;
        std::string message;
    };
    std::vector<Case> const cases = {
        {"no reply fails the receive",
         [](SimulatedFeatureReportReader& r) { r.AddFault(SimulatedFault::NoReply({0x8C, 0x06})); },
         [](VelTransport::Transport& t) { GetBeeperVolumeWithFeatureReportProtocol{}.Execute(t); },
         "Unable to receive feature report. Library message: the simulated reader did not answer"},
        {"a short reply fails the getter",
         [](SimulatedFeatureReportReader& r) { r.AddFault(SimulatedFault::ShortReply({0x89, 0x06}, 3)); },
         [](VelTransport::Transport& t) {
             // The three bytes pass through the scripted transport, and the failure comes from
             // GetResult, which needs four. That is why this case must call the getter and not
             // stop after Execute.
             GetSystemUptimeWithFeatureReportProtocol c;
             c.Execute(t);
             c.GetResult();
         },
         ShortReply("GetSystemUptimeWithFeatureReportProtocol", 4, 3)},
        {"an error code in byte 2",
         [](SimulatedFeatureReportReader& r) { r.AddFault(SimulatedFault::SetReplyByte({0x88, 0x87}, 2, 9)); },
         [](VelTransport::Transport& t) {
             // The fault overwrites byte 2 of an otherwise normal reply, the place where the
             // command looks for its error code, so the 9 must turn up in the message.
             MifareWriterFormatCardWithFeatureReportProtocol c;
             c.Execute(t);
             c.ValidateResponse();
         },
         "MifareWriterFormatCard command was failed with error code: 9"},
        {"a replaced header",
         [](SimulatedFeatureReportReader& r) {
             // The extended configuration written in the exchange table starts 14 41 20 10; here
             // the fourth byte is 0F. That one difference is enough for Execute to reject the
             // header.
             r.AddFault(SimulatedFault::ReplaceReply({0x85, 0x00}, P({0x14, 0x41, 0x20, 0x0F})));
         },
         [](VelTransport::Transport& t) { GetExtendedConfigurationWithFeatureReportProtocol{}.Execute(t); },
         "Invalid Header data received from reader while executing GetExtendedConfiguration command"},
        {"endless string pages hit the page cap",
         [](SimulatedFeatureReportReader& r) { r.WithState([](SimulatedReaderState& s) { s.endlessStringPaging = true; }); },
         [](VelTransport::Transport& t) { GetStringWithFeatureReportProtocol{GetStringIndex::String1}.Execute(t); },
         "The response received from the device holds no null terminator within 256 pages"},
        {"endless supported-card pages hit the page cap",
         [](SimulatedFeatureReportReader& r) {
             // With this flag the reader keeps sending pages without an end mark, so it is the
             // limit of 256 pages in the command that ends Execute.
             r.WithState([](SimulatedReaderState& s) { s.endlessSupportedCardPaging = true; });
         },
         [](VelTransport::Transport& t) { GetSupportedCardsWithFeatureReportProtocol{}.Execute(t); },
         "The supported card list received from the device has no end mark within 256 pages"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto reader = std::make_shared<SimulatedFeatureReportReader>();
        c.inject(*reader);
        ScriptedTransport transport;
        transport.AttachDevice(reader);
        // The failures come from the transport as well as from the commands, so they are caught by
        // their common base class and told apart by text.
        try {
            c.run(transport);
            ADD_FAILURE() << "no exception";
        } catch (std::exception const& error) {
            EXPECT_EQ(std::string(error.what()), c.message);
        }
    }
}

// The fault is limited to one use: the first read fails, and the second, sent through the same
// transport, succeeds. It returns 0 because no card is present. This also shows that a failed
// receive leaves the transport and the reader usable.
TEST(SimulatedFeatureReportReader, AFaultAppliesAsOftenAsAsked)
{
    auto reader = std::make_shared<SimulatedFeatureReportReader>();
    reader->AddFault(SimulatedFault::NoReply({0x8E}, 1));
    ScriptedTransport transport;
    transport.AttachDevice(reader);
    EXPECT_THROW(GetCardBitCountWithFeatureReportProtocol{}.Execute(transport), std::runtime_error);
    GetCardBitCountWithFeatureReportProtocol again;
    EXPECT_NO_THROW(again.Execute(transport));
    EXPECT_EQ(again.GetResult(), 0);
}

// A group added later is asked first, so it can take over requests of a
// built-in group; it sees the state and may keep its own.
class DataReadGroup : public VelTestSupport::SimulatedFeatureReportGroup {
public:
    // Both bytes must match. Accepting 0x89 alone would also take the uptime request 89 06, which
    // the test expects a built-in group to answer.
    bool Accepts(Bytes const& request, SimulatedReaderState const&) const override
    {
        return VelTestSupport::RequestByte(request, 0) == 0x89 && VelTestSupport::RequestByte(request, 1) == 0x7E;
    }
    VelTestSupport::SimulatedResponse Handle(Bytes const&, SimulatedReaderState& state) override
    {
        ++handled;
        // The cast keeps the low byte of the uptime, so the 0x2A set by the test shows that the
        // group works on the reader's own state.
        return VelTestSupport::SimulatedResponse::Reply({0x89, 0x7E, static_cast<uint8_t>(state.uptime)});
    }
    // Kept in the group and not in the reader state; the test reads it to learn how many requests
    // arrived here.
    int handled = 0;
};

// Sends the same request before and after the group is added, so the difference in the replies is
// due to the group. The reader's handlers are called directly: a set report carries the request,
// and the get report that follows collects its answer.
TEST(SimulatedFeatureReportReader, GroupsAddedLaterAreAskedFirst)
{
    SimulatedFeatureReportReader reader;
    reader.WithState([](SimulatedReaderState& s) { s.uptime = 0x2A; });
    reader.HandleSetReport(P({0x89, 0x7E}));
    EXPECT_EQ(reader.HandleGetReport(8), P({})) << "the built-in system group does not know 89 7E";

    auto group = std::make_unique<DataReadGroup>();
    // Ownership moves to the reader in the next step and leaves group empty, so the plain pointer
    // must be taken first. It is used while the reader, a local declared earlier, is still alive.
    DataReadGroup* added = group.get();
    reader.AddGroup(std::move(group));
    reader.HandleSetReport(P({0x89, 0x7E}));
    EXPECT_EQ(reader.HandleGetReport(8), P({0x89, 0x7E, 0x2A}));
    reader.HandleSetReport(P({0x89, 0x06}));
    EXPECT_EQ(reader.HandleGetReport(8), P({0x2A})) << "other requests still reach the built-in groups";
    EXPECT_EQ(added->handled, 1);
    // 89 7E was sent twice but is listed once: the first came before the group existed, the second
    // was handled by it.
    EXPECT_EQ(reader.UnknownRequests(), (std::vector<Bytes>{P({0x89, 0x7E})}));
}

// One thread polls the bit count while this one switches the card on and off. A poll may see
// either state, so 0 and 26 are both right and any other number is an error.
TEST(SimulatedFeatureReportReader, StateMayChangeWhileAnotherThreadReads)
{
    auto reader = std::make_shared<SimulatedFeatureReportReader>();
    ScriptedTransport transport;
    transport.AttachDevice(reader);
    std::thread poller([&]() {
        for (int i = 0; i < 200; ++i) {
            GetCardBitCountWithFeatureReportProtocol bits;
            bits.Execute(transport);
            uint8_t const count = bits.GetResult();
            EXPECT_TRUE(count == 0 || count == 26);
        }
    });
    for (int i = 0; i < 200; ++i) {
        // Both fields are changed inside one WithState call, the way to alter the state while the
        // poller is running. Even rounds present the card and odd rounds remove it.
        reader->WithState([i](SimulatedReaderState& s) {
            s.cardPresent = i % 2 == 0;
            s.cardBitCount = 26;
        });
    }
    // The join has to come before the count is read and before the locals captured by reference go
    // away. A bit count fits in one report, so 200 polls make 200 get reports.
    poller.join();
    EXPECT_EQ(reader->GetReportCount(), 200u);
}

// ---------------------------------------------------------------------------
// End to end: the same reader behind the hidapi stand-in, reached through the
// USB HID transport.

class SimulatedUsbReader : public ::testing::Test {
protected:
    // Registers the simulated device first and then initialises a transport whose definition has
    // the same vendor and product ID. The device's responder is the fixture's reader, so tests can
    // seed and inspect the very object that answers over USB.
    void SetUp() override
    {
        HidApiStandIn::Device device;
        device.path = "/dev/hidraw7";
        device.vendorId = 0x1D2A;
        device.productId = 0x0C31;
        device.serialNumber = L"SIM0001";
        device.responder = reader_;
        HidApiStandIn::AddDevice(device);

        VelCommon::ReaderDefinition definition{};
        definition.DeviceId.VendorId = 0x1D2A;
        definition.DeviceId.ProductId = 0x0C31;
        definition.ProtocolType = VelCommon::ProtocolType::FeatureReport;
        transport_ = std::make_unique<VelTransport::UsbHidTransport>(definition);
        transport_->init(1);
    }

    // Members are destroyed in reverse order, so the transport goes first, then the fixture's hold
    // on the reader, and this scope last. Keep it the first member so that it outlives the
    // transport.
    HidApiStandIn::Scope scope_;
    std::shared_ptr<SimulatedFeatureReportReader> reader_ = std::make_shared<SimulatedFeatureReportReader>();
    std::unique_ptr<VelTransport::UsbHidTransport> transport_;
};

TEST_F(SimulatedUsbReader, Beeps)
{
    BeepWithFeatureReportProtocol{3, BEEP_DURATION::Long}.Execute(*transport_);
    EXPECT_EQ(reader_->GetState().beeps, (Bytes{0x83}));
    // The reader recorded the beep without a report ID, so the extra byte has to be checked in the
    // library call: nine bytes, the ID 0 followed by the eight of the report. The size is asserted
    // first because the next check indexes the list.
    auto const sent = HidApiStandIn::CallsOf("hid_send_feature_report");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].data, (Bytes{0x00, 0x8C, 0x03, 0x83, 0, 0, 0, 0, 0})) << "report ID 0 first";
}

TEST_F(SimulatedUsbReader, ReadsTheCardData)
{
    reader_->WithState([](SimulatedReaderState& s) {
        s.cardPresent = true;
        s.cardBitCount = 35;
        s.cardData = {0xDE, 0xAD, 0xBE, 0xEF, 0x05};
    });
    GetCardBitCountWithFeatureReportProtocol bits;
    bits.Execute(*transport_);
    EXPECT_EQ(bits.GetResult(), 35);
    GetCardDataWithFeatureReportProtocol data{GetCardDataSizeParameters::ThirtyTwoBytes};
    data.Execute(*transport_);
    // Bytes after the fifth were not seeded and must come back as zeros, up to the full 32.
    Bytes expected(32, 0);
    expected[0] = 0xDE;
    expected[1] = 0xAD;
    expected[2] = 0xBE;
    expected[3] = 0xEF;
    expected[4] = 0x05;
    EXPECT_EQ(data.GetResult(), expected);
    // One report for the bit count and four of eight bytes for the 32 data bytes make five.
    EXPECT_EQ(HidApiStandIn::CallsOf("hid_get_feature_report").size(), 5u);
}

TEST_F(SimulatedUsbReader, WritesAConfigurationBlockAndReadsItBack)
{
    ReaderConfigurationBlock3 const block =
        ReaderConfigurationBlock3::FromVector(Bytes{0x13, 0x10, 0x0D, 0x0A, 0x21, 0x2A, 0x2B, 0x2C});
    // 3 is the highest valid number with four configurations. It has to be selected before the
    // write, which then must reach location 0, configuration 3, index 2.
    SetActiveConfigurationWithFeatureReportProtocol select{uint8_t{3}};
    select.Execute(*transport_);
    select.ValidateResponse();
    SetConfigurationBlock3WithFeatureReportProtocol{block}.Execute(*transport_);
    GetConfigurationBlock3WithFeatureReportProtocol read;
    read.Execute(*transport_);
    EXPECT_EQ(read.GetResult(), block);
    EXPECT_EQ(reader_->GetState().locations[0][3][2],
              (SimulatedReaderState::Block{0x13, 0x10, 0x0D, 0x0A, 0x21, 0x2A, 0x2B, 0x2C}));
}

TEST_F(SimulatedUsbReader, AReaderThatDoesNotAnswerFailsTheRead)
{
    reader_->AddFault(SimulatedFault::NoReply({0x8E}));
    GetCardBitCountWithFeatureReportProtocol bits;
    EXPECT_THROW(bits.Execute(*transport_), std::runtime_error);
}

// The USB transport compares the received length with the eight bytes of a report, so the failure
// already comes from Execute. Over the scripted transport a short uptime reply gets as far as
// GetResult. The uptime is seeded with nonzero bytes, so missing ones could not pass for real
// zeros.
TEST_F(SimulatedUsbReader, AShortReplyFailsInsteadOfReadingAsZeros)
{
    reader_->WithState([](SimulatedReaderState& s) { s.uptime = 0x44332211; });
    reader_->AddFault(SimulatedFault::ShortReply({0x89, 0x06}, 2));
    GetSystemUptimeWithFeatureReportProtocol uptime;
    try {
        uptime.Execute(*transport_);
        FAIL() << "a short reply was read as an uptime";
    } catch (VelTransport::TransportException const& e) {
        EXPECT_EQ(e.GetMessage(), "Short feature report: received 2 of 8 bytes");
    }
}

} // namespace
