#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ScriptedTransport.h"
#include "hidapi_standin/HidApiStandIn.h"

namespace VelTestSupport {

/// The device side of a Kly36 reader: takes one 24-byte request phrase and
/// answers with one 24-byte reply phrase, as the reader's firmware does.
///
/// It parses every request strictly (24 bytes, carriage return last, "0"
/// padding, known command letters and arguments) and answers anything it does
/// not accept with an "E" error packet, so a request the library builds wrong
/// shows up as a failed command instead of being answered blindly.
///
/// Commands it understands:
///   "BS<n>" / "BL<n>"  short / long beep, n = "1".."9"    -> "R" "S"/"L" n
///   "BV<v>"            beeper volume, v = "0".."3"         -> "R" "V" v
///   "FD" / "FR" / "FW" copy 2->0 / 1->0 / 0->1             -> "R" letter "0"
///   "QSX05"            Bluetooth firmware version          -> "RSX05" + 8 raw version bytes
///   "QSX07"            installed hardware                  -> "RSX07" + hex digits at 11-12, 18, 19-20
///   "QRZ01"            part number                         -> "RRZ" + part number padded with blanks
///   "QCT<hh>"          supported cards, page hh (hex)      -> "RCT" + five 4-digit hex groups, "0000" after the list
/// Every reply is padded with "0" and ends with a carriage return.
///
/// It plugs into the hidapi stand-in as a device's responder (feature reports
/// with report ID 0), and behind a ScriptedTransport as its device
/// (AttachDevice). Either way a read returns the answer to the latest
/// request, 24 zero bytes before the first.
///
/// All members may be called from any thread.
class SimulatedKly36Reader : public HidApiStandIn::Responder, public ScriptedDevice {
public:
    static constexpr std::size_t PhraseSize = 24;

    struct Beep {
        int count;
        bool longBeep;
    };

    SimulatedKly36Reader();

    /// The device's answer to one request; also records the request and its effect.
    std::vector<uint8_t> Answer(std::vector<uint8_t> const& request);

    // --- what the reader holds -------------------------------------------
    /// Sent from position 3 on, padded with blanks to 20 characters (longer texts are cut).
    void SetPartNumber(std::string const& partNumber);
    /// a: the byte at positions 11-12, b: the digit at 18 (0..15), c: the byte at 19-20.
    void SetInstalledHardware(uint8_t a, uint8_t b, uint8_t c);
    /// Five codes per page in this order; the first page with room left ends the list with "0000".
    void SetSupportedCards(std::vector<uint16_t> const& cards);
    /// A faulty reader whose pages never hold "0000": every page carries five non-zero codes.
    void SetEndlessCardList(bool endless);
    /// The eight raw bytes the reader puts at positions 5 to 12 of its version reply.
    void SetBluetoothVersionBytes(std::array<uint8_t, 8> const& bytes);
    /// The reader answers requests whose bytes 0.. start with this text with an
    /// error packet (e.g. "QSX05" for a reader without Bluetooth module).
    void RefuseCommand(std::string const& prefix);
    /// Overrides the next reply with exactly these bytes (any length), once.
    void QueueRawReply(std::vector<uint8_t> const& reply);

    // --- what the reader did ----------------------------------------------
    std::vector<std::vector<uint8_t>> Requests() const;
    std::vector<Beep> Beeps() const;
    /// The current beeper volume (initially 2).
    int Volume() const;
    /// The direction letters of the copies it carried out.
    std::string Copies() const;
    /// The number of error packets it sent.
    int ErrorPackets() const;

    // --- hidapi stand-in responder ---------------------------------------
    void OnFeatureReport(uint8_t reportId, std::vector<uint8_t> const& data) override;
    std::optional<std::vector<uint8_t>> NextFeatureReport(uint8_t reportId, size_t maxLength) override;

    // --- device behind a ScriptedTransport ---------------------------------
    void OnTransmit(VelTransport::TransportPayload const& payload) override;
    std::vector<uint8_t> OnReceive(uint16_t length) override;

    /// A 24-byte phrase: the text, "0" up to position 22, carriage return at 23.
    static std::vector<uint8_t> Phrase(std::string const& text);

private:
    std::vector<uint8_t> AnswerLocked(std::vector<uint8_t> const& request);
    std::vector<uint8_t> ErrorPacket(std::string const& echo);
    std::vector<uint8_t> SupportedCardsPage(int page) const;

    mutable std::mutex mutex_;
    std::string partNumber_ = "KLY-DEMO-0001";
    uint8_t hardwareA_ = 0;
    uint8_t hardwareB_ = 0;
    uint8_t hardwareC_ = 0;
    std::vector<uint16_t> cards_;
    bool endlessCards_ = false;
    std::array<uint8_t, 8> bluetoothVersion_{{'0', '1', '0', '2', '0', '3', '0', '4'}};
    std::set<std::string> refused_;
    std::vector<std::vector<uint8_t>> rawReplies_;
    std::vector<std::vector<uint8_t>> requests_;
    std::vector<Beep> beeps_;
    int volume_ = 2;
    std::string copies_;
    int errorPackets_ = 0;
    std::vector<uint8_t> featureReport_ = std::vector<uint8_t>(PhraseSize, 0);
};

} // namespace VelTestSupport
