/*
 * Builds a capability profile by filling the base class's rule table and pairing it with a
 * provider for card analyzer status. Both construction paths share one template, so a plain record
 * and a live source get the same rules. The base must be constructed before the rules are
 * registered, which is why registration happens in the constructor bodies. The profile owns its
 * rules and its provider, but neither the metadata nor the facade.
 */
#include "DefaultReaderCapabilityProfile.h"

#include <utility>

#include "BaudRateCapabilityRule.h"
#include "CapabilityRule.h"
#include "ConfigurationBlock5CapabilityRule.h"
#include "ExtendedConfigurationCapabilityRule.h"
#include "KeystrokingCapabilityRule.h"
#include "TransparentModeCapabilityRule.h"

namespace Vel {

namespace {

// The rule table, each rule bound to the same metadata (a plain record or a
// reader's published one).
template <typename Metadata>
void RegisterDefaultRules(ReaderCapabilityProfile& profile, Metadata const& metadata)
{
    // Overload resolution on Metadata picks the matching rule constructor, and each rule keeps the
    // address of the argument, so the metadata must outlive the profile.
    profile.RegisterRule(READER_CAPABILITY_BAUD_RATE, std::make_unique<BaudRateCapabilityRule>(metadata));
    profile.RegisterRule(READER_CAPABILITY_CONFIGURATION_BLOCK_5,
                         std::make_unique<ConfigurationBlock5CapabilityRule>(metadata));
    profile.RegisterRule(READER_CAPABILITY_KEYSTROKING, std::make_unique<KeystrokingCapabilityRule>(metadata));
    // The plain CapabilityRule evaluates to true without looking at the metadata, so these
    // capabilities are granted to every reader; one that depends on the reader needs a class of
    // its own.
    for (ReaderCapability capability :
         {READER_CAPABILITY_BEEPER, READER_CAPABILITY_SMART_CARD, READER_CAPABILITY_BLUETOOTH,
          READER_CAPABILITY_HID_MOBILE, READER_CAPABILITY_HID_SE, READER_CAPABILITY_NXP_SE, READER_CAPABILITY_FELICA,
          READER_CAPABILITY_LEGIC}) {
        profile.RegisterRule(capability, std::make_unique<CapabilityRule>(metadata));
    }
    profile.RegisterRule(READER_CAPABILITY_TRANSPARENT_MODE, std::make_unique<TransparentModeCapabilityRule>(metadata));
    for (ReaderCapability capability :
         {READER_CAPABILITY_FINGERPRINT, READER_CAPABILITY_QUEUED_CARD_DATA, READER_CAPABILITY_SYSTEM_UPTIME,
          READER_CAPABILITY_CONFIGURABLE, READER_CAPABILITY_MIFARE_WRITER, READER_CAPABILITY_MODULE_CONTROL,
          READER_CAPABILITY_FIRMWARE_UPGRADE, READER_CAPABILITY_COPY_CONFIGURATION, READER_CAPABILITY_LUID,
          READER_CAPABILITY_LED_CONFIGURATION}) {
        profile.RegisterRule(capability, std::make_unique<CapabilityRule>(metadata));
    }
    profile.RegisterRule(READER_CAPABILITY_EXTENDED_CONFIGURATION,
                         std::make_unique<ExtendedConfigurationCapabilityRule>(metadata));
}

} // namespace

// The facade is held as a raw pointer, so it must stay alive while the provider may be asked; null
// is accepted and yields no analyzer status.
DefaultReaderCapabilityProfile::DefaultReaderCapabilityProfile(ReaderMetadataStruct const& metadata,
                                                               VelProtocol::ProtocolFacade* facade)
    : ReaderCapabilityProfile(metadata), _dataProvider(std::make_unique<DefaultCapabilityDataProvider>(facade))
{
    RegisterDefaultRules(*this, metadata);
}

// The weak pointer does not keep the facade alive: the provider locks it for each query and
// reports no status once it has expired.
DefaultReaderCapabilityProfile::DefaultReaderCapabilityProfile(ReaderMetadataSource const& source,
                                                               std::weak_ptr<VelProtocol::ProtocolFacade> facade)
    : ReaderCapabilityProfile(source)
    , _dataProvider(std::make_unique<DefaultCapabilityDataProvider>(std::move(facade)))
{
    RegisterDefaultRules(*this, source);
}

DefaultReaderCapabilityProfile::~DefaultReaderCapabilityProfile()
{
    // The provider goes first, then the rules with the base.
    _dataProvider.reset();
}

std::unique_ptr<ReaderCapabilityProfile> DefaultReaderCapabilityProfile::Create(ReaderMetadataStruct const& metadata,
                                                                                VelProtocol::ProtocolFacade* facade)
{
    return std::make_unique<DefaultReaderCapabilityProfile>(metadata, facade);
}

std::unique_ptr<ReaderCapabilityProfile>
DefaultReaderCapabilityProfile::Create(ReaderMetadataSource const& source, std::weak_ptr<VelProtocol::ProtocolFacade> facade)
{
    return std::make_unique<DefaultReaderCapabilityProfile>(source, std::move(facade));
}

} // namespace Vel
