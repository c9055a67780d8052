#include "Reader.h"

#include <cstring>
#include <stdexcept>

#include "ReaderException.h"
#include "facade/ProtocolFacade.h"
#include "reader/GetCardDataCallbackHandler.h"

namespace Vel {

Reader::Reader(void* facade, void* facadeHandle)
    : AbstractReader(facade, facadeHandle)
{
}

Reader::~Reader() = default;

void Reader::Init()
{
    AbstractReader::Init();
    std::lock_guard<std::mutex> readerLock(_readerMutex);
    if (IsBeingDestroyed()) {
        throw std::runtime_error("AbstractReader instance is being destroyed");
    }
    if (FacadeLocked() == nullptr) {
        throw std::runtime_error("AbstractReader instance has invalid protocol facade");
    }
    InstallDefaultProfileLocked();
    _credentialHandler->StartIfSubscribed(MakePollFunction(61));
}

void Reader::GetCardData(CardData& card, VelProtocol::GetCardDataSizeParameters size) const
{
    VelProtocol::CardReadPayload payload{};
    ExecuteWithCapabilityCheck("GetCardData", {}, [&](VelProtocol::ProtocolFacade& facade) {
        return facade.GetCardReadPayload(size, payload);
    });
    if (card.data.size() < sizeof(payload.Data)) {
        card.data.resize(sizeof(payload.Data));
    }
    std::memcpy(card.data.data(), payload.Data, sizeof(payload.Data));
    card.bitCount = payload.BitCount;
}

std::function<void(CardData&)> Reader::MakePollFunction(int line) const
{
    return [this, line](CardData& card) {
        if (IsBeingDestroyed()) {
            throw ReaderException("Reader is being destroyed", "Reader", line, "operator()");
        }
        GetCardData(card, _credentialHandler->GetCardDataSizeParameters());
    };
}

} // namespace Vel
