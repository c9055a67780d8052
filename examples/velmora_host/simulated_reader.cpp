// A simulated SerialBinary reader on a pseudo-terminal, for trying the host
// program without hardware. It prints "PORT <path>" once the line is up, then
// reads commands on standard input, one a line:
//   card <hex bytes> <bit count>   present a card (up to 32 bytes)
//   remove                         take the card away
// and ends at the end of its input. The reader answers every request from its
// own state, as the device does.

#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>

#include "SimulatedSerialBinaryReader.h"

int main()
{
    try {
        VelTestSupport::SimulatedSerialBinaryReader reader;
        reader.Update([](VelTestSupport::SimulatedSerialBinaryState& state) {
            state.cardPresent = false;
            state.cardBitCount = 0;
            state.partNumber = "SIM-SB-0001";
            // Two card types the library's catalogue knows.
            state.supportedCards = {0x7F21, 0x7B01};
        });
        std::cout << "PORT " << reader.PortPath() << std::endl;

        std::string line;
        while (std::getline(std::cin, line)) {
            std::istringstream words(line);
            std::string command;
            words >> command;
            if (command == "card") {
                std::string hex;
                unsigned bits = 0;
                words >> hex >> bits;
                std::array<uint8_t, 32> data{};
                for (std::size_t i = 0; i + 1 < hex.size() && i / 2 < data.size(); i += 2) {
                    data[i / 2] = static_cast<uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16));
                }
                reader.Update([&](VelTestSupport::SimulatedSerialBinaryState& state) {
                    state.cardPresent = true;
                    state.cardBitCount = static_cast<uint8_t>(bits);
                    state.cardData = data;
                });
            } else if (command == "remove") {
                reader.Update([](VelTestSupport::SimulatedSerialBinaryState& state) {
                    state.cardPresent = false;
                    state.cardBitCount = 0;
                    state.cardData = {};
                });
            }
        }
        return 0;
    } catch (std::exception const& e) {
        std::fprintf(stderr, "simulated reader: %s\n", e.what());
        return 1;
    }
}
