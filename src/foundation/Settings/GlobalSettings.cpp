/*
 * Holds the program-wide options in one global object and moves them between memory and a property
 * stream. InitSettings fills a new object and puts it in place only after loading has succeeded;
 * Settings then hands out a reference that stays valid until FreeSettings or another InitSettings
 * destroys the object. On reading, byte options out of range and invalid dates fall back to a
 * default, while an unknown start-up action raises.
 */
#include "foundation/Settings/GlobalSettings.h"

#include <array>

#include "foundation/Containers/GlobalTypes.h"
#include "foundation/GlobalUtils.h"
#include "platform/DosDateTimes.h"

namespace orinthe {
namespace {

// Indexed by the value of TStartupAction and stored in the settings as they stand. Renaming an
// entry would make StrToStartupAction reject settings saved under the old name; reordering must be
// matched in the enumeration and in kActionCaptions.
constexpr std::array<const char*, 5> kActionNames = {"saShowDawnpage", "saEnterLibrary",
                                                     "saDailyDevotional", "saDiscussionGroups",
                                                     "saDailyReading"};
constexpr std::array<const char*, 5> kActionCaptions = {"Show Dawnpage Screen", "Enter the Library",
                                                        "Daily Devotional", "Discussion Groups",
                                                        "Daily Bible Reading"};

constexpr const char* kGeneral = "GeneralSettings";
constexpr const char* kConnections = "Connections";

std::unique_ptr<TSettings> gSettings;

size_t CheckedAction(TStartupAction Action) {
    // The enumeration's base type is unsigned, so the upper bound is the only test needed. It
    // serves both tables, which have the same size.
    if (Action >= kActionNames.size())
        throw EInternalException("GlobalSettings: invalid start-up action " +
                                 std::to_string(Action));
    return Action;
}

// A byte option: a stored number outside 0..255 gives the default.
uint8_t ReadByte(IPropertyCategory& Category, const std::string& Key, uint8_t Default) {
    // Read at full width so that 300 is seen to be out of range; narrowed first, it would pass as
    // 44.
    int32_t value = Category.ReadInteger(Key, Default);
    return value >= 0 && value <= 255 ? static_cast<uint8_t>(value) : Default;
}

// A stored DOS date-time that is no valid date gives the default.
TSettings::TDateTime ReadDate(IPropertyCategory& Category, const std::string& Key) {
    // An absent key reads as the packed first DOS date, the same moment DefaultDate returns, so a
    // missing and an invalid date end alike.
    int32_t packed = Category.ReadInteger(Key, platform::kFirstDosDateTime);
    return platform::DosDateTimeToDateTime(packed).value_or(TSettings::DefaultDate());
}

}  // namespace

std::string StartupActionToStr(TStartupAction Action) {
    return kActionNames[CheckedAction(Action)];
}

TStartupAction StrToStartupAction(const std::string& Text) {
    for (size_t i = 0; i < kActionNames.size(); ++i)
        if (SameTextNoCase(Text, kActionNames[i])) return static_cast<TStartupAction>(i);
    throw EInternalException("\"" + Text + "\" is not a valid Startup Action");
}

std::string StartupActionCaption(TStartupAction Action) {
    return kActionCaptions[CheckedAction(Action)];
}

TSettings::TSettings()
    : StartupAction(saShowDawnpage),
      InetConfig(false),
      ConnectionType(0),
      AOLPrompt(true),
      AOLParams("/s"),
      AOLLogin(0),
      CheckUpdates(true),
      UpdateInterval(1),
      LastUpdateCheck(DefaultDate()),
      ShowOffers(true),
      OfferInterval(3),
      LastOffer(DefaultDate()) {}

TSettings::TDateTime TSettings::DefaultDate() {
    return platform::DosDateTimeToDateTime(platform::kFirstDosDateTime).value();
}

void TSettings::Load() {
    // The temporary returned by OpenProgramSettings lives until the end of this statement, which
    // is long enough because LoadFrom keeps no reference to the stream.
    LoadFrom(*OpenProgramSettings());
}

void TSettings::Save() {
    auto stream = OpenProgramSettings();
    SaveTo(*stream);
    // Flushing before the stream is released lets a write failure reach the caller as an
    // exception.
    stream->Flush();
}

void TSettings::LoadFrom(IPropertyStream& Stream) {
    FLoadError = Stream.LoadError();
    std::string action = Stream.GetCategory(kGeneral)->ReadString("StartupAction", "");
    // An absent or empty entry leaves StartupAction as it stands, which is saShowDawnpage on a new
    // object. An unknown name raises here, before any connection option has been changed.
    if (!action.empty()) StartupAction = StrToStartupAction(action);

    auto c = Stream.GetCategory(kConnections);
    // The defaults passed from here on repeat those of the constructor. Change both together, or a
    // missing key would give another value than a new object has.
    InetConfig = c->ReadBool("InetConfig", false);
    ConnectionType = ReadByte(*c, "ConnectionType", 0);
    AOLPrompt = c->ReadBool("AOLPrompt", true);
    AOLProgram = c->ReadString("AOLProgram", "");
    AOLParams = c->ReadString("AOLParams", "/s");
    AOLLogin = ReadByte(*c, "AOLLogin", 0);
    CheckUpdates = c->ReadBool("CheckUpdates", true);
    UpdateInterval = c->ReadInteger("UpdateInterval", 1);
    LastUpdateCheck = ReadDate(*c, "LastUpdateCheck");
    ShowOffers = c->ReadBool("ShowOffers", true);
    OfferInterval = c->ReadInteger("OfferInterval", 3);
    LastOffer = ReadDate(*c, "LastOffer");
}

void TSettings::SaveTo(IPropertyStream& Stream) {
    // An invalid action raises while its name is looked up, before any value has been written to
    // the stream.
    Stream.GetCategory(kGeneral)->WriteString("StartupAction", StartupActionToStr(StartupAction));

    auto c = Stream.GetCategory(kConnections);
    c->WriteInteger("ConnectionType", ConnectionType);
    c->WriteBool("AOLPrompt", AOLPrompt);
    c->WriteString("AOLProgram", AOLProgram);
    c->WriteString("AOLParams", AOLParams);
    c->WriteInteger("AOLLogin", AOLLogin);
    c->WriteBool("CheckUpdates", CheckUpdates);
    c->WriteInteger("UpdateInterval", UpdateInterval);
    c->WriteBool("ShowOffers", ShowOffers);
    c->WriteInteger("OfferInterval", OfferInterval);
    c->WriteBool("InetConfig", InetConfig);
    c->WriteDateTime("LastUpdateCheck", LastUpdateCheck);
    c->WriteDateTime("LastOffer", LastOffer);
}

void InitSettings() {
    // Loaded while still a local object: if Load raises, it is destroyed and gSettings stays as it
    // was.
    auto settings = std::make_unique<TSettings>();
    settings->Load();
    gSettings = std::move(settings);
}

void FreeSettings() {
    gSettings.reset();
}

TSettings& Settings() {
    if (!gSettings) throw EInternalException("GlobalSettings: the options store is not created");
    return *gSettings;
}

}  // namespace orinthe
