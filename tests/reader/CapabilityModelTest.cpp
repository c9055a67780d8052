/*
 * Pins down how a reader's metadata becomes yes or no answers about what the reader can do, from
 * single rules up to the default profile. A rule is bound to a metadata record and reads it when
 * evaluated, so the record must outlive the rules and profiles built on it. A profile looks up the
 * rule registered for a capability and refuses a capability that has none. A requirement set keeps
 * its capabilities in insertion order; the profile checks them in that order and lists the refused
 * ones in it. The metadata here is built by hand, starting from zeroed records in which a text
 * counts only once its present flag is set.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "BaudRateCapabilityRule.h"
#include "CapabilityRule.h"
#include "ConfigurationBlock5CapabilityRule.h"
#include "DefaultCapabilityDataProvider.h"
#include "DefaultReaderCapabilityProfile.h"
#include "ExtendedConfigurationCapabilityRule.h"
#include "KeystrokingCapabilityRule.h"
#include "ReaderCapability.h"
#include "ReaderCapabilityProfile.h"
#include "ReaderCapabilitySet.h"
#include "ReaderMetadataSource.h"
#include "ReaderMetadataStruct.h"
#include "TransparentModeCapabilityRule.h"

namespace {

using namespace Vel;

// Taking the array by reference keeps its size known, so a text that is too long is cut to the
// field instead of running past it.
void SetText(char (&field)[VEL_READER_METADATA_TEXT_SIZE], std::string const& text)
{
    // Clearing first removes what a longer earlier text left behind. The copy then stops one byte
    // short of the end, so the final zero stays.
    std::memset(field, 0, sizeof(field));
    std::memcpy(field, text.data(), std::min(text.size(), sizeof(field) - 1));
}

// GoogleTest accepts only letters, digits and underscores in a parameter name, and no empty one,
// so other characters become underscores and an empty text gets a word of its own.
std::string Label(std::string text)
{
    std::string label;
    for (char c : text) {
        // The cast matters because isalnum is undefined for a negative char, which bytes from 0x80
        // up can be where char is signed.
        label += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    }
    return label.empty() ? "empty" : label;
}

// ---------------------------------------------------------------------------
// Capability names.

struct NameCase {
    // Kept as a plain number so that values without an enumerator, such as 25 and 0xFFFF, can be
    // listed too. The test casts it to the enum.
    uint16_t value;
    char const* text;
};

// GoogleTest finds this overload by argument lookup and prints the number in a failure instead of
// the raw bytes of the struct.
void PrintTo(NameCase const& c, std::ostream* os)
{
    *os << c.value;
}

class ReaderCapabilityNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(ReaderCapabilityNameTest, PrintsItsName)
{
    EXPECT_STREQ(ReaderCapabilityToString(static_cast<ReaderCapability>(GetParam().value)), GetParam().text);
}

// Values 0 to 24 each have a name. 25 is the first one past them and 0xFFFF the largest the 16-bit
// field holds; both must come back as "unknown" rather than as a null pointer. A new capability at
// 25 needs its own row here and a new first unknown value.
INSTANTIATE_TEST_SUITE_P(
    Values, ReaderCapabilityNameTest,
    ::testing::Values(NameCase{0, "READER_CAPABILITY_UNKNOWN"}, NameCase{1, "READER_CAPABILITY_BEEPER"},
                      NameCase{2, "READER_CAPABILITY_TRANSPARENT_MODE"}, NameCase{3, "READER_CAPABILITY_SMART_CARD"},
                      NameCase{4, "READER_CAPABILITY_BLUETOOTH"}, NameCase{5, "READER_CAPABILITY_HID_MOBILE"},
                      NameCase{6, "READER_CAPABILITY_FINGERPRINT"}, NameCase{7, "READER_CAPABILITY_HID_SE"},
                      NameCase{8, "READER_CAPABILITY_NXP_SE"}, NameCase{9, "READER_CAPABILITY_FELICA"},
                      NameCase{10, "READER_CAPABILITY_LEGIC"}, NameCase{11, "READER_CAPABILITY_QUEUED_CARD_DATA"},
                      NameCase{12, "READER_CAPABILITY_EXTENDED_CONFIGURATION"},
                      NameCase{13, "READER_CAPABILITY_CARD_ANALYZER"}, NameCase{14, "READER_CAPABILITY_MIFARE_WRITER"},
                      NameCase{15, "READER_CAPABILITY_MODULE_CONTROL"},
                      NameCase{16, "READER_CAPABILITY_FIRMWARE_UPGRADE"},
                      NameCase{17, "READER_CAPABILITY_COPY_CONFIGURATION"}, NameCase{18, "READER_CAPABILITY_BAUD_RATE"},
                      NameCase{19, "READER_CAPABILITY_LUID"}, NameCase{20, "READER_CAPABILITY_LED_CONFIGURATION"},
                      NameCase{21, "READER_CAPABILITY_CONFIGURATION_BLOCK_5"},
                      NameCase{22, "READER_CAPABILITY_SYSTEM_UPTIME"}, NameCase{23, "READER_CAPABILITY_KEYSTROKING"},
                      NameCase{24, "READER_CAPABILITY_CONFIGURABLE"}, NameCase{25, "unknown"},
                      NameCase{0xFFFF, "unknown"}),
    [](::testing::TestParamInfo<NameCase> const& info) { return "Value" + std::to_string(info.param.value); });

// An empty list gives an empty text and a single name gets no separator. Value 40 has no name but
// still takes its place as "unknown", so the joined text has as many entries as the list.
TEST(ReaderCapabilityNamesTest, JoinsNamesInOrderWithCommaAndBlank)
{
    EXPECT_EQ(JoinReaderCapabilityNames({}), "");
    EXPECT_EQ(JoinReaderCapabilityNames({READER_CAPABILITY_LUID}), "READER_CAPABILITY_LUID");
    EXPECT_EQ(JoinReaderCapabilityNames({READER_CAPABILITY_CARD_ANALYZER, READER_CAPABILITY_UNKNOWN,
                                         static_cast<ReaderCapability>(40)}),
              "READER_CAPABILITY_CARD_ANALYZER, READER_CAPABILITY_UNKNOWN, unknown");
}

// ---------------------------------------------------------------------------
// Requirement sets.

TEST(ReaderCapabilitySetTest, KeepsInsertionOrderWithoutDuplicatesAndChains)
{
    ReaderCapabilitySet set;
    EXPECT_TRUE(set.GetRequiredCapabilities().empty());
    // The second LUID request is dropped and the first keeps its place, so four calls leave three
    // entries. UNKNOWN is stored like any other value, not filtered out. The chain works on the
    // set itself, since the result is read from it afterwards.
    set.WithRequiredCapability(READER_CAPABILITY_LUID)
        .WithRequiredCapability(READER_CAPABILITY_BEEPER)
        .WithRequiredCapability(READER_CAPABILITY_LUID)
        .WithRequiredCapability(READER_CAPABILITY_UNKNOWN);
    EXPECT_EQ(set.GetRequiredCapabilities(),
              (std::vector<ReaderCapability>{READER_CAPABILITY_LUID, READER_CAPABILITY_BEEPER, READER_CAPABILITY_UNKNOWN}));
}

// ---------------------------------------------------------------------------
// The metadata rules.

struct PartNumberCase {
    // Serves both as the test name suffix and as the printed value, so it must be unique in its
    // table and hold only letters, digits or underscores.
    char const* label;
    std::string partNumber;
    // Says whether the record claims to have the text. The text is written to the field either
    // way, so a row with false shows that the flag wins over the bytes.
    bool present;
    bool granted;
};

void PrintTo(PartNumberCase const& c, std::ostream* os)
{
    *os << c.label;
}

class KeystrokingRuleTest : public ::testing::TestWithParam<PartNumberCase> {};

// The deciding character refuses keystroking when it is '2'. Any other character in the rows, a
// position before the start of the text, or an absent part number grants it.
TEST_P(KeystrokingRuleTest, DecidesByTheFourthCharacterBeforeTheSecondDashOrTheEnd)
{
    ReaderMetadataStruct metadata{};
    SetText(metadata.PartNumber, GetParam().partNumber);
    metadata.PartNumberPresent = GetParam().present;
    EXPECT_EQ(KeystrokingCapabilityRule(metadata).Evaluate(), GetParam().granted);
}

// In "12345-2678-90" the second dash is at index 10, so index 6 decides and its '2' refuses. In
// "AAAA-BBBB-2XYZ" that dash is at index 9 and index 5 is 'B', so the '2' near the end does not
// count. In "A-B-C" the dash at index 3 has no character four places before it, which grants. With
// fewer than two dashes the length takes the place of the dash index: "X2ABC" has 5 characters, so
// index 1 decides.
INSTANTIATE_TEST_SUITE_P(
    PartNumbers, KeystrokingRuleTest,
    ::testing::Values(
        // Two dashes: the character four before the second one decides.
        PartNumberCase{"TwoDashesTwoBeforeSecond", "12345-2678-90", true, false},
        PartNumberCase{"TwoDashesEndIgnored", "AAAA-BBBB-2XYZ", true, true},
        PartNumberCase{"TwoDashesSecondBelowFour", "A-B-C", true, true},
        PartNumberCase{"ThreeDashesSecondDecides", "2-AB-CD-2222", true, false},
        // Fewer dashes: the fourth character from the end decides.
        PartNumberCase{"OneDashFourthFromEnd", "2-AB", true, false},
        PartNumberCase{"NoDashFourthFromEnd", "X2ABC", true, false},
        PartNumberCase{"NoDashOtherCharacter", "X3ABC", true, true},
        PartNumberCase{"NoDashShorterThanFour", "2AB", true, true},
        PartNumberCase{"Empty", "", true, true},
        PartNumberCase{"AbsentWouldRefuse", "2-AB", false, true}),
    [](::testing::TestParamInfo<PartNumberCase> const& info) { return std::string(info.param.label); });

TEST(KeystrokingRuleTest, PartNumberFillingTheWholeFieldIsReadWithinIt)
{
    ReaderMetadataStruct metadata{};
    // SetText is not usable here because it leaves a zero in the last byte, and this case needs a
    // field with no zero anywhere. The 'A' fill also holds no dash, so the count runs from the
    // end.
    std::memset(metadata.PartNumber, 'A', sizeof(metadata.PartNumber));
    metadata.PartNumber[sizeof(metadata.PartNumber) - 4] = '2';
    metadata.PartNumberPresent = true;
    // The deciding character is the fourth before the field's end, so the
    // text ends at the field even without a zero byte.
    EXPECT_FALSE(KeystrokingCapabilityRule(metadata).Evaluate());
}

struct String7Case {
    char const* label;
    std::string text;
    bool present;
    bool granted;
};

void PrintTo(String7Case const& c, std::ostream* os)
{
    *os << c.label;
}

class ConfigurationBlock5RuleTest : public ::testing::TestWithParam<String7Case> {};

// The search ignores letter case and finds the three characters anywhere in the string. A string
// that is absent grants, even when its bytes would match.
TEST_P(ConfigurationBlock5RuleTest, RefusesStringsHoldingP35)
{
    ReaderMetadataStruct metadata{};
    SetText(metadata.ReaderString7, GetParam().text);
    metadata.ReaderString7Present = GetParam().present;
    EXPECT_EQ(ConfigurationBlock5CapabilityRule(metadata).Evaluate(), GetParam().granted);
}

// "pp35" guards the restart of the search: after the first 'p' fails to be followed by '3', the
// second 'p' must still count as a new start. "P36" and "p 35" show that the three characters must
// match fully and stand next to each other, and "P3" that a short string is not read past its end.
INSTANTIATE_TEST_SUITE_P(Strings, ConfigurationBlock5RuleTest,
                         ::testing::Values(String7Case{"UpperCase", "P35", true, false},
                                           String7Case{"LowerCaseInside", "model-p35-x", true, false},
                                           String7Case{"MixedCase", "xP35", true, false},
                                           String7Case{"AfterFalseStart", "pp35", true, false},
                                           String7Case{"P3ThenOther", "P36", true, true},
                                           String7Case{"Interrupted", "p 35", true, true},
                                           String7Case{"ShorterThanThree", "P3", true, true},
                                           String7Case{"Empty", "", true, true},
                                           String7Case{"AbsentWouldRefuse", "P35", false, true}),
                         [](::testing::TestParamInfo<String7Case> const& info) { return std::string(info.param.label); });

// The first two flags decide the answer. The third fills the remaining module slots and must not
// change it.
struct TransparentCase {
    bool legicInstalled;
    bool transparentSupported;
    bool otherModulesInstalled;
    bool granted;
};

void PrintTo(TransparentCase const& c, std::ostream* os)
{
    *os << "legic " << c.legicInstalled << " supported " << c.transparentSupported;
}

class TransparentModeRuleTest : public ::testing::TestWithParam<TransparentCase> {};

TEST_P(TransparentModeRuleTest, NeedsRfLegicInstalledAndTransparentModeSupported)
{
    ReaderMetadataStruct metadata{};
    // The loop goes by reference so that it writes into the record, and it must run before slot 3
    // is set, because it overwrites that slot as well.
    for (bool& installed : metadata.ModuleInstalled) {
        installed = GetParam().otherModulesInstalled;
    }
    metadata.ModuleInstalled[3] = GetParam().legicInstalled;
    metadata.TransparentModeSupported = GetParam().transparentSupported;
    EXPECT_EQ(TransparentModeCapabilityRule(metadata).Evaluate(), GetParam().granted);
}

// The fourth row has every module except slot 3 installed and is still refused, so another module
// cannot stand in for the missing one. The first row is the opposite: slot 3 alone is enough.
INSTANTIATE_TEST_SUITE_P(Flags, TransparentModeRuleTest,
                         ::testing::Values(TransparentCase{true, true, false, true},
                                           TransparentCase{true, false, false, false},
                                           TransparentCase{false, true, false, false},
                                           TransparentCase{false, true, true, false},
                                           TransparentCase{false, false, false, false}),
                         [](::testing::TestParamInfo<TransparentCase> const& info) {
                             // The suffix for the other modules is needed: without it the third
                             // and fourth rows would both be named NoLegicSupported, and
                             // GoogleTest rejects duplicate names.
                             return std::string(info.param.legicInstalled ? "Legic" : "NoLegic") +
                                    (info.param.transparentSupported ? "Supported" : "NotSupported") +
                                    (info.param.otherModulesInstalled ? "OthersInstalled" : "");
                         });

// The three rules are built once, over a zeroed record. The base rule grants by itself, so a
// derived rule refuses only by overriding Evaluate.
TEST(MetadataRulesTest, ExtendedConfigurationFollowsTheBlock2FlagAndBaudRateAlwaysGrants)
{
    ReaderMetadataStruct metadata{};
    ExtendedConfigurationCapabilityRule const extended(metadata);
    BaudRateCapabilityRule const baudRate(metadata);
    CapabilityRule const plain(metadata);
    EXPECT_FALSE(extended.Evaluate());
    EXPECT_TRUE(baudRate.Evaluate());
    EXPECT_TRUE(plain.Evaluate());
    // The flag changes after the rule was built, and the same rule object then answers
    // differently. A rule that copied the record or its answer at construction would fail the last
    // check.
    metadata.ReaderSupportsExtendedMode = 1;
    EXPECT_TRUE(extended.Evaluate());
}

// ---------------------------------------------------------------------------
// Profiles.

// A rule with a fixed answer that counts its evaluations and reports its
// release.
class ScriptedRule : public CapabilityRule {
public:
    // Both pointers may be null when a test does not watch that side. The rule does not own what
    // they point to.
    ScriptedRule(ReaderMetadataStruct const& metadata, bool answer, int* evaluations, bool* released)
        : CapabilityRule(metadata), _answer(answer), _evaluations(evaluations), _released(released)
    {
    }
    // Writes to the flag when the rule is destroyed. The fixture's profile outlives the locals of
    // a test body, so a rule that was given a local flag must be released before the body ends, as
    // the replacing and clearing tests do.
    ~ScriptedRule() override
    {
        if (_released != nullptr) {
            *_released = true;
        }
    }
    bool Evaluate() const override
    {
        // Evaluate is const, but the counter lies outside the object, so it can still be raised
        // without a mutable member.
        if (_evaluations != nullptr) {
            ++*_evaluations;
        }
        return _answer;
    }

private:
    bool _answer;
    int* _evaluations;
    bool* _released;
};

class ReaderCapabilityProfileTest : public ::testing::Test {
protected:
    // Declared before the profile because members are built in declaration order and the profile
    // takes this record. Destruction runs the other way, so the profile goes first.
    ReaderMetadataStruct metadata{};
    ReaderCapabilityProfile profile{metadata};

    // Ownership of the new rule passes to the profile. A test that needs to see the rule later
    // does so through the counter or the flag, not through a pointer to the rule.
    void Register(ReaderCapability capability, bool answer, int* evaluations = nullptr, bool* released = nullptr)
    {
        profile.RegisterRule(capability, std::make_unique<ScriptedRule>(metadata, answer, evaluations, released));
    }
};

TEST_F(ReaderCapabilityProfileTest, CapabilityWithoutRuleIsNotGranted)
{
    EXPECT_FALSE(profile.HasCapability(READER_CAPABILITY_BEEPER));
    Register(READER_CAPABILITY_BEEPER, true);
    EXPECT_TRUE(profile.HasCapability(READER_CAPABILITY_BEEPER));
    // The one registered rule answers true, so a false here shows that its answer is not used for
    // other capabilities.
    EXPECT_FALSE(profile.HasCapability(READER_CAPABILITY_LUID));
}

// The two rules give opposite answers, so the final false can only come from the second one. The
// flag is checked right after the second call, which shows that the old rule is destroyed at the
// replacement and not when the profile ends.
TEST_F(ReaderCapabilityProfileTest, RegisteringAgainReplacesAndReleasesTheOldRule)
{
    bool firstReleased = false;
    Register(READER_CAPABILITY_LUID, true, nullptr, &firstReleased);
    Register(READER_CAPABILITY_LUID, false);
    EXPECT_TRUE(firstReleased);
    EXPECT_FALSE(profile.HasCapability(READER_CAPABILITY_LUID));
}

TEST_F(ReaderCapabilityProfileTest, NullRuleRemovesTheCapabilityInsteadOfStoringNothing)
{
    // A granting rule goes in first, since a refusal without it would prove nothing about removal.
    // The later lookup must also cope with the null having been passed.
    Register(READER_CAPABILITY_LUID, true);
    profile.RegisterRule(READER_CAPABILITY_LUID, nullptr);
    EXPECT_FALSE(profile.HasCapability(READER_CAPABILITY_LUID));
}

// Both flags must be set as soon as ClearRules returns. Looking up a capability afterwards is
// still allowed and gives the answer for a missing rule.
TEST_F(ReaderCapabilityProfileTest, ClearRulesReleasesEveryRule)
{
    bool luidReleased = false;
    bool beeperReleased = false;
    Register(READER_CAPABILITY_LUID, true, nullptr, &luidReleased);
    Register(READER_CAPABILITY_BEEPER, true, nullptr, &beeperReleased);
    profile.ClearRules();
    EXPECT_TRUE(luidReleased);
    EXPECT_TRUE(beeperReleased);
    EXPECT_FALSE(profile.HasCapability(READER_CAPABILITY_LUID));
}

// The counters show the order and the stop: BEEPER is asked once and grants, LUID is asked once
// and refuses, and the LED rule is not reached, although it would grant.
TEST_F(ReaderCapabilityProfileTest, IsCapableOfStopsAtTheFirstRefusal)
{
    int beeperChecks = 0;
    int luidChecks = 0;
    int ledChecks = 0;
    Register(READER_CAPABILITY_BEEPER, true, &beeperChecks);
    Register(READER_CAPABILITY_LUID, false, &luidChecks);
    Register(READER_CAPABILITY_LED_CONFIGURATION, true, &ledChecks);
    ReaderCapabilitySet set;
    set.WithRequiredCapability(READER_CAPABILITY_BEEPER)
        .WithRequiredCapability(READER_CAPABILITY_LUID)
        .WithRequiredCapability(READER_CAPABILITY_LED_CONFIGURATION);
    EXPECT_FALSE(profile.IsCapableOf(set));
    EXPECT_EQ(beeperChecks, 1);
    EXPECT_EQ(luidChecks, 1);
    EXPECT_EQ(ledChecks, 0);
}

// No rule is registered here, so the profile refuses single capabilities, yet a set that asks for
// nothing is met and has nothing to report as unsupported.
TEST_F(ReaderCapabilityProfileTest, EmptyRequirementIsAlwaysMet)
{
    ReaderCapabilitySet const empty;
    EXPECT_TRUE(profile.IsCapableOf(empty));
    EXPECT_TRUE(profile.GetUnsupportedCapabilities(empty).empty());
}

// No rule is registered, so the base lookup would refuse. The true answer shows that IsCapableOf
// goes through the virtual HasCapability and does not read the rule table directly.
TEST(ReaderCapabilityProfileOverrideTest, IsCapableOfAsksTheDerivedProfile)
{
    class EverythingProfile : public ReaderCapabilityProfile {
    public:
        using ReaderCapabilityProfile::ReaderCapabilityProfile;
        bool HasCapability(ReaderCapability) const override { return true; }
    };
    ReaderMetadataStruct const metadata{};
    EverythingProfile const profile(metadata);
    ReaderCapabilitySet set;
    set.WithRequiredCapability(READER_CAPABILITY_CARD_ANALYZER);
    EXPECT_TRUE(profile.IsCapableOf(set));
}

// ---------------------------------------------------------------------------
// The default profile.

struct DefaultCase {
    uint16_t value;
    // With metadata that every metadata rule grants, and with metadata that
    // every metadata rule refuses.
    bool grantedWhenAllowed;
    // Differs from the field above only for the capabilities whose rule looks at the metadata.
    bool grantedWhenRefused;
};

void PrintTo(DefaultCase const& c, std::ostream* os)
{
    *os << ReaderCapabilityToString(static_cast<ReaderCapability>(c.value));
}

// Both texts are marked present so that the rules grant by reading them and not because they are
// absent. In "1-2-3" the second dash is at index 3, with no character four places before it, and
// "R40" does not hold P35.
ReaderMetadataStruct GrantingMetadata()
{
    ReaderMetadataStruct metadata{};
    metadata.ModuleInstalled[3] = true;
    metadata.TransparentModeSupported = true;
    metadata.ReaderSupportsExtendedMode = 1;
    SetText(metadata.PartNumber, "1-2-3");
    metadata.PartNumberPresent = true;
    SetText(metadata.ReaderString7, "R40");
    metadata.ReaderString7Present = true;
    return metadata;
}

// The zeroed flags already refuse transparent mode and extended configuration. The two texts must
// be filled in, because an absent text grants: "X2ABC" has '2' as its fourth character from the
// end, and "P35" is the refused string.
ReaderMetadataStruct RefusingMetadata()
{
    ReaderMetadataStruct metadata{};
    SetText(metadata.PartNumber, "X2ABC");
    metadata.PartNumberPresent = true;
    SetText(metadata.ReaderString7, "P35");
    metadata.ReaderString7Present = true;
    return metadata;
}

class DefaultReaderCapabilityProfileTest : public ::testing::TestWithParam<DefaultCase> {};

TEST_P(DefaultReaderCapabilityProfileTest, GrantsByItsRuleTable)
{
    auto const capability = static_cast<ReaderCapability>(GetParam().value);
    // Both records are named locals declared ahead of the profiles, since the profiles go on
    // reading them at each check.
    ReaderMetadataStruct const allowing = GrantingMetadata();
    ReaderMetadataStruct const refusing = RefusingMetadata();
    DefaultReaderCapabilityProfile const allowingProfile(allowing, nullptr);
    DefaultReaderCapabilityProfile const refusingProfile(refusing, nullptr);
    EXPECT_EQ(allowingProfile.HasCapability(capability), GetParam().grantedWhenAllowed);
    EXPECT_EQ(refusingProfile.HasCapability(capability), GetParam().grantedWhenRefused);
}

// Builds 26 cases, of which 25 is a value past the last named capability. Values 0, 13 and 25 have
// no rule and are refused with both records. Values 2, 12, 21 and 23 depend on the metadata, so
// they are granted with the first record and refused with the second. The remaining 19 are granted
// with both.
std::vector<DefaultCase> DefaultCases()
{
    std::vector<DefaultCase> cases;
    for (uint16_t value = 0; value <= 25; ++value) {
        bool const noRule = value == READER_CAPABILITY_UNKNOWN || value == READER_CAPABILITY_CARD_ANALYZER || value == 25;
        bool const metadataRule = value == READER_CAPABILITY_TRANSPARENT_MODE ||
                                  value == READER_CAPABILITY_EXTENDED_CONFIGURATION ||
                                  value == READER_CAPABILITY_CONFIGURATION_BLOCK_5 ||
                                  value == READER_CAPABILITY_KEYSTROKING;
        // For value 2 this gives true and false, for value 1 true and true, and for value 13 false
        // and false.
        cases.push_back(DefaultCase{value, !noRule, !noRule && !metadataRule});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Capabilities, DefaultReaderCapabilityProfileTest, ::testing::ValuesIn(DefaultCases()),
                         [](::testing::TestParamInfo<DefaultCase> const& info) {
                             // Value 1 becomes READER_CAPABILITY_BEEPER_1. The number keeps the
                             // names distinct even if two values print the same text.
                             return Label(ReaderCapabilityToString(static_cast<ReaderCapability>(info.param.value))) +
                                    "_" + std::to_string(info.param.value);
                         });

// One answer turns from false to true and the other from true to false on the same profile, so
// neither a stored grant nor a stored refusal would pass.
TEST(DefaultReaderCapabilityProfileRulesTest, ReadTheMetadataAtEachCheck)
{
    ReaderMetadataStruct metadata{};
    std::unique_ptr<ReaderCapabilityProfile> const profile = DefaultReaderCapabilityProfile::Create(metadata, nullptr);
    EXPECT_FALSE(profile->HasCapability(READER_CAPABILITY_EXTENDED_CONFIGURATION));
    EXPECT_TRUE(profile->HasCapability(READER_CAPABILITY_KEYSTROKING));
    metadata.ReaderSupportsExtendedMode = 1;
    SetText(metadata.PartNumber, "12345-2678-90");
    metadata.PartNumberPresent = true;
    EXPECT_TRUE(profile->HasCapability(READER_CAPABILITY_EXTENDED_CONFIGURATION));
    EXPECT_FALSE(profile->HasCapability(READER_CAPABILITY_KEYSTROKING));
}

// Before anything is published the profile answers as it does for a zeroed record. After Publish
// the same profile uses the new record without being built again.
TEST(DefaultReaderCapabilityProfileRulesTest, BoundToPublishedMetadataAnswerFromTheLastPublication)
{
    ReaderMetadataSource source;
    std::unique_ptr<ReaderCapabilityProfile> const profile = DefaultReaderCapabilityProfile::Create(source, {});
    EXPECT_FALSE(profile->HasCapability(READER_CAPABILITY_EXTENDED_CONFIGURATION));
    EXPECT_TRUE(profile->HasCapability(READER_CAPABILITY_KEYSTROKING));
    // Must be taken before Publish. The shared pointer keeps this record alive while the source
    // moves on to another one.
    std::shared_ptr<ReaderMetadataStruct const> const before = source.Snapshot();

    ReaderMetadataStruct metadata{};
    metadata.ReaderSupportsExtendedMode = 1;
    SetText(metadata.PartNumber, "12345-2678-90");
    metadata.PartNumberPresent = true;
    source.Publish(metadata);
    EXPECT_TRUE(profile->HasCapability(READER_CAPABILITY_EXTENDED_CONFIGURATION));
    EXPECT_FALSE(profile->HasCapability(READER_CAPABILITY_KEYSTROKING));
    // A snapshot taken before is never written into.
    EXPECT_EQ(before->ReaderSupportsExtendedMode, 0);
    EXPECT_FALSE(before->PartNumberPresent);
    // Nor is the published record written through the caller's copy.
    metadata.ReaderSupportsExtendedMode = 0;
    EXPECT_TRUE(profile->HasCapability(READER_CAPABILITY_EXTENDED_CONFIGURATION));
}

// The capability list of the missing-capability message.
TEST(DefaultReaderCapabilityProfileRulesTest, UnsupportedCapabilitiesKeepTheSetOrder)
{
    // This record still grants BEEPER, which needs no metadata, so it drops out of the list.
    // KEYSTROKING is refused by its rule, the other two for want of one. Unlike IsCapableOf, the
    // listing does not stop at the first refusal.
    ReaderMetadataStruct const metadata = RefusingMetadata();
    DefaultReaderCapabilityProfile const profile(metadata, nullptr);
    ReaderCapabilitySet set;
    set.WithRequiredCapability(READER_CAPABILITY_CARD_ANALYZER)
        .WithRequiredCapability(READER_CAPABILITY_BEEPER)
        .WithRequiredCapability(READER_CAPABILITY_UNKNOWN)
        .WithRequiredCapability(READER_CAPABILITY_KEYSTROKING);
    EXPECT_FALSE(profile.IsCapableOf(set));
    EXPECT_EQ(JoinReaderCapabilityNames(profile.GetUnsupportedCapabilities(set)),
              "READER_CAPABILITY_CARD_ANALYZER, READER_CAPABILITY_UNKNOWN, READER_CAPABILITY_KEYSTROKING");
}

// A null facade is a valid argument and gives an empty optional, not an exception. The second half
// checks the same through the provider that a profile with a null argument hands out.
TEST(DefaultCapabilityDataProviderTest, WithoutFacadeHasNoCardAnalyzerStatus)
{
    DefaultCapabilityDataProvider const provider(nullptr);
    EXPECT_FALSE(provider.GetCardAnalyzerStatus().has_value());
    ReaderMetadataStruct const metadata{};
    DefaultReaderCapabilityProfile const profile(metadata, nullptr);
    EXPECT_FALSE(profile.GetDataProvider().GetCardAnalyzerStatus().has_value());
}

} // namespace
