/*
 * Checks the text catalogue end to end: it reads one JSON file per language, picks plural forms,
 * fills placeholders, and falls back to English and then to the key. Most tests write small files
 * through a fixture, start a runtime pointed at them, look texts up with hr::Tr and compare both
 * the result and the lines logged. The catalogue is reached through Catalogue::Get(), so the
 * runtime comes first, and a test that counts lookup messages clears the log after loading. The
 * last test sets no locale folder and so checks the files the program ships with.
 */
#include "platform/locale/Catalogue.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <cstdlib>
#include <optional>
#include <set>

#include "platform/core/Runtime.h"
#include "support/JsonInputs.h"
#include "support/TestRuntime.h"

namespace {

using hr::Catalogue;
using hr::PluralForm;

// A runtime whose locale folder holds `files` (code -> text) and whose system speaks `system`.
class CatalogueFixture {
  public:
    // The default system locale "C" names no language, so a fixture built without one starts in
    // English; the tests below rely on that for their first lookups.
    explicit CatalogueFixture(const std::map<std::string, std::string>& files,
                              const std::string& system = "C") {
        // The files are written before the runtime exists, because the folder is read as soon as
        // the catalogue is first fetched.
        for (const auto& [code, text] : files)
            hrtest::WriteFile(dir_.File(code + ".json"), text);
        t_ = std::make_unique<hrtest::TestRuntime>(
            nlohmann::json{{"locale", {{"dir", dir_.path()}, {"system", system}}}});
        Catalogue::Get();  // reads the files now, before a test clears the log
    }
    hrtest::TestRuntime& t() { return *t_; }
    Catalogue& cat() { return Catalogue::Get(); }

  private:
    // Declared before the runtime because members are destroyed in reverse order: the runtime goes
    // first, while its folder still exists.
    hrtest::TempDir dir_;
    std::unique_ptr<hrtest::TestRuntime> t_;
};

// The gaps matter to the tests: German lacks "only.english", and Russian has nothing but "coins".
// German "parked" also puts {metres} first, so a fill by position in the sentence would show up.
// Adding the absent entries would make the fallback tests pass for the wrong reason or fail.
const std::map<std::string, std::string> kFiles = {
    {"en", R"({"format.decimalSign": ".",
               "hello": "Hello",
               "only.english": "Only here",
               "got": "You got {amount} {unit}!",
               "coins": {"one": "{count} coin", "other": "{count} coins"},
               "unit.coins": "coins",
               "parked": "Parked {metres} m off"})"},
    {"de", R"({"format.decimalSign": ",",
               "hello": "Hallo",
               "got": "Du hast {amount} {unit} bekommen!",
               "coins": {"one": "{count} Münze", "other": "{count} Münzen"},
               "unit.coins": "Münzen",
               "parked": "{metres} m daneben geparkt"})"},
    {"ru", R"({"coins": {"one": "{count} монета", "few": "{count} монеты",
                          "many": "{count} монет", "other": "{count} монеты"}})"},
};

TEST(Catalogue, PluralFormsFollowEachLanguagesRule) {
    struct Case {
        const char* code;
        long long count;
        PluralForm form;
    };
    // Russian goes by the last digits: 21 ends in 1 and is One, 22 and 104 end in 2 and 4 and are
    // Few, but 11, 12 and 111 end in a teen and are Many. Brazilian Portuguese counts 0 as One,
    // where English and Spanish use Other. English -1 takes the same form as 1, so the sign does
    // not matter there.
    const Case cases[] = {
        {"ru", 1, PluralForm::One},      {"ru", 2, PluralForm::Few},
        {"ru", 5, PluralForm::Many},     {"ru", 11, PluralForm::Many},
        {"ru", 21, PluralForm::One},     {"ru", 22, PluralForm::Few},
        {"ru", 25, PluralForm::Many},    {"ru", 12, PluralForm::Many},
        {"ru", 0, PluralForm::Many},     {"ru", 111, PluralForm::Many},
        {"ru", 104, PluralForm::Few},    {"en", 0, PluralForm::Other},
        {"en", 1, PluralForm::One},      {"en", 2, PluralForm::Other},
        {"de", 1, PluralForm::One},      {"es", 0, PluralForm::Other},
        {"pt-BR", 0, PluralForm::One},   {"pt-BR", 1, PluralForm::One},
        {"pt-BR", 2, PluralForm::Other}, {"en", -1, PluralForm::One},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Catalogue::PluralOf(c.code, c.count), c.form) << c.code << " " << c.count;
}

TEST(Catalogue, PluralEntryChoosesItsFormByCount) {
    CatalogueFixture f(kFiles);
    // The one argument does two jobs: its value selects the form and also fills {count} in the
    // text chosen.
    EXPECT_EQ(hr::Tr("coins", {{"count", 1}}), "1 coin");
    EXPECT_EQ(hr::Tr("coins", {{"count", 0}}), "0 coins");
    ASSERT_TRUE(f.cat().Choose("ru"));
    EXPECT_EQ(hr::Tr("coins", {{"count", 21}}), "21 монета");
    EXPECT_EQ(hr::Tr("coins", {{"count", 22}}), "22 монеты");
    EXPECT_EQ(hr::Tr("coins", {{"count", 25}}), "25 монет");
    EXPECT_EQ(hr::Tr("coins", {{"count", 11}}), "11 монет");
}

TEST(Catalogue, PlaceholdersAreFilledByName) {
    CatalogueFixture f(kFiles);
    // The arguments come in the opposite order to the placeholders, so matching them by position
    // would give "You got bolts 40!".
    EXPECT_EQ(hr::Tr("got", {{"unit", "bolts"}, {"amount", 40}}), "You got 40 bolts!");
    // A value that is itself an entry follows the language; a decimal takes its sign.
    const hr::TextArgs args = {{"amount", 40}, hr::TextArg::Key("unit", "unit.coins")};
    EXPECT_EQ(hr::Tr("got", args), "You got 40 coins!");
    // 1.25 is exact in binary and so lies exactly between 1.2 and 1.3; the expected 1.2 is the
    // even neighbour. Rounding halves up would break this line.
    EXPECT_EQ(hr::Tr("parked", {hr::TextArg::Decimal("metres", 1.25, 1)}), "Parked 1.2 m off");
    ASSERT_TRUE(f.cat().Choose("de"));
    // The same args object now gives "Münzen": it carries the key "unit.coins", which is looked up
    // when the text is made, not when the argument is.
    EXPECT_EQ(hr::Tr("got", args), "Du hast 40 Münzen bekommen!");
    EXPECT_EQ(hr::Tr("parked", {hr::TextArg::Decimal("metres", 0.5, 1)}), "0,5 m daneben geparkt");

    // A placeholder without a value stays as written, logged once; braces that name nothing
    // are text.
    f.t().log().Clear();
    EXPECT_EQ(hr::Tr("got", {{"amount", 3}}), "Du hast 3 {unit} bekommen!");
    EXPECT_EQ(hr::Tr("got", {{"amount", 3}}), "Du hast 3 {unit} bekommen!");
    // Two lookups with the same gap leave one line, so a text drawn every frame cannot flood the
    // log.
    EXPECT_EQ(f.t().log().Count("Text 'got' was given no value for {unit}"), 1);
    f.cat().AddFile("de", R"({"odd": "{ {} {a b} {x"})", "test");
    // None of these is a placeholder: "{}" has no name, "{a b}" has a space in it and "{x" is not
    // closed. The text comes back unchanged.
    EXPECT_EQ(hr::Tr("odd"), "{ {} {a b} {x");
}

TEST(Catalogue, MissingEntriesFallBackToEnglishThenToTheKeyWithOneLineEach) {
    CatalogueFixture f(kFiles);
    ASSERT_TRUE(f.cat().Choose("de"));
    f.t().log().Clear();
    // Three rounds of lookups against an expected count of one show that each missing key is
    // reported the first time and then stays quiet.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(hr::Tr("only.english"), "Only here");
        EXPECT_EQ(hr::Tr("no.such.key"), "no.such.key");
    }
    EXPECT_EQ(f.t().log().Count("Text 'only.english' has no de entry: the English one is shown"),
              1);
    EXPECT_EQ(f.t().log().Count("Text 'no.such.key' is not in the catalogue"), 1);
    // Russian lacks "hello": its English text, and the plural form left out falls to "other".
    ASSERT_TRUE(f.cat().Choose("ru"));
    EXPECT_EQ(hr::Tr("hello"), "Hello");
    f.cat().AddFile("ru", R"({"few.only": {"other": "{count} штук"}})", "test");
    // 2 is Few in Russian, and this entry has no "few", so "other" is used within the same
    // language instead of going to English.
    EXPECT_EQ(hr::Tr("few.only", {{"count", 2}}), "2 штук");
}

TEST(Catalogue, StartsInTheSystemsLanguageAndThePlayersChoiceWins) {
    struct Case {
        const char* locale;
        const char* language;
    };
    // The encoding after "." and the modifier after "@" are dropped, and a region is ignored for
    // German, Russian, Spanish and English. Portuguese is the exception: it needs the region BR,
    // so "pt" and "pt_PT" match nothing. An empty result means that no language fits.
    const Case cases[] = {
        {"pt_BR.UTF-8", "pt-BR"},
        {"de_AT", "de"},
        {"de_DE.UTF-8@euro", "de"},
        {"ru_RU.KOI8-R", "ru"},
        {"es", "es"},
        {"pt_PT.UTF-8", ""},
        {"pt", ""},
        {"C", ""},
        {"POSIX", ""},
        {"", ""},
        {"fr_FR.UTF-8", ""},
        {"en_GB", "en"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Catalogue::LanguageOfLocale(c.locale), c.language) << c.locale;

    CatalogueFixture f(kFiles, "de_CH.UTF-8");
    EXPECT_EQ(f.cat().language(), "de");
    EXPECT_FALSE(f.cat().chosen());
    EXPECT_EQ(hr::Tr("hello"), "Hallo");
    // A refused choice must change nothing: "fr" is not among the languages, so German stays.
    EXPECT_FALSE(f.cat().Choose("fr"));
    EXPECT_EQ(f.cat().language(), "de");
    EXPECT_TRUE(f.cat().Choose("en"));
    EXPECT_TRUE(f.cat().chosen());
    // Dropping the player's choice both returns to the system's language and clears the chosen
    // flag.
    f.cat().FollowSystem();
    EXPECT_EQ(f.cat().language(), "de");
    EXPECT_FALSE(f.cat().chosen());
}

// Unpinned, the system's locale is the first set of LC_ALL, LC_MESSAGES and LANG.
TEST(Catalogue, TheSystemsLocaleIsTheFirstSetOfItsVariables) {
    const char* const names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    // Copies are kept, not the pointers, because a later setenv or unsetenv may invalidate what
    // getenv returned. The optional tells a variable that was unset from one set to empty, so each
    // can be put back as it was.
    std::vector<std::optional<std::string>> kept;
    for (const char* name : names) {
        const char* value = std::getenv(name);
        kept.push_back(value ? std::optional<std::string>(value) : std::nullopt);
    }
    const struct {
        const char* values[3];  // LC_ALL, LC_MESSAGES, LANG; null: unset
        const char* language;
    } rows[] = {
        {{nullptr, "ru_RU.UTF-8", "de_DE.UTF-8"}, "ru"},
        {{"pt_BR.UTF-8", "ru_RU", "de_DE"}, "pt-BR"},
        {{"", "", "es_MX.UTF-8"}, "es"},  // set but empty counts as unset
        {{nullptr, nullptr, "pt_PT.UTF-8"}, "en"},
        {{nullptr, nullptr, nullptr}, "en"},
    };
    for (const auto& r : rows) {
        for (int i = 0; i < 3; ++i) {
            if (r.values[i])
                setenv(names[i], r.values[i], 1);
            else
                unsetenv(names[i]);
        }
        // A null "system" unpins the locale, so the environment set above is what counts. Each row
        // needs a new runtime, since the language is settled when the catalogue starts.
        hrtest::TestRuntime t(nlohmann::json{{"locale", {{"system", nullptr}}}});
        EXPECT_EQ(Catalogue::Get().language(), r.language) << r.language;
    }
    // Other tests in this process share the environment, so it is put back. The check above is an
    // EXPECT, which does not return, so a failing row still gets here.
    for (int i = 0; i < 3; ++i) {
        if (kept[static_cast<size_t>(i)])
            setenv(names[i], kept[static_cast<size_t>(i)]->c_str(), 1);
        else
            unsetenv(names[i]);
    }
}

TEST(Catalogue, KeyedTextsOnScreenChangeWithTheLanguage) {
    CatalogueFixture f(kFiles);
    hr::GameObject& screen = f.t().rt().CreateObject("Screen");
    hr::Text& title = screen.CreateChild("Title").AddComponent<hr::Text>();
    hr::GameObject& hidden = screen.CreateChild("Hidden");
    hr::Text& reward = hidden.AddComponent<hr::Text>();
    hr::Text& clock = screen.CreateChild("Clock").AddComponent<hr::Text>();
    // The object is switched off before its text is set, so "reward" is inactive both when it gets
    // its key and when the language changes.
    hidden.SetActive(false);
    hr::SetText(title, "hello");
    hr::SetText(reward, "got", {{"amount", 2}, hr::TextArg::Key("unit", "unit.coins")});
    hr::SetPlainText(clock, "01:30");
    EXPECT_EQ(title.text, "Hello");
    EXPECT_EQ(reward.text, "You got 2 coins!");

    // No frame runs between the change and the checks: Choose itself has to rewrite the keyed
    // texts before it returns.
    ASSERT_TRUE(f.cat().Choose("de"));
    EXPECT_EQ(title.text, "Hallo");
    EXPECT_EQ(reward.text, "Du hast 2 Münzen bekommen!");  // inactive texts too
    EXPECT_EQ(clock.text, "01:30");
    // A keyed text given a plain one keeps it through the next change.
    hr::SetPlainText(title, "Ada");
    ASSERT_TRUE(f.cat().Choose("en"));
    EXPECT_EQ(title.text, "Ada");
    EXPECT_EQ(reward.text, "You got 2 coins!");
}

TEST(Catalogue, BadFilesAreOneLineAndEnglishStillShows) {
    hrtest::TempDir dir;
    // The four bad entries are a number, a list, an object with the unknown form "lots" and an
    // object with no forms. The log names 'empty' first, although it is written last, because the
    // JSON library keeps object keys in sorted order.
    hrtest::WriteFile(dir.File("en.json"), R"({"hello": "Hello", "n": 3, "list": [],
        "forms": {"one": "x", "lots": "y"}, "empty": {}})");
    hrtest::WriteFile(dir.File("es.json"), "{\"hello\": ");
    hrtest::WriteFile(dir.File("pt-BR.json"), "[\"hello\"]");
    // A folder under the file's name: it exists but cannot be read as a file.
    std::filesystem::create_directory(dir.File("de.json"));
    ASSERT_EQ(mkfifo(dir.File("ru.json").c_str(), 0600), 0);  // would block a plain read
    hrtest::TestRuntime t(nlohmann::json{{"locale", {{"dir", dir.path()}, {"system", "es_ES"}}}});
    EXPECT_EQ(hr::Tr("hello"), "Hello");
    EXPECT_EQ(t.log().Count("en.json: 4 of its entries are neither a text nor an object of plural "
                            "forms and are left out (the first: 'empty')"),
              1);
    EXPECT_EQ(t.log().Count("es.json is not valid JSON"), 1);
    EXPECT_EQ(t.log().Count("pt-BR.json is not an object of texts"), 1);
    EXPECT_EQ(t.log().Count("de.json cannot be read"), 1);
    EXPECT_EQ(t.log().Count("ru.json cannot be read"), 1);
    EXPECT_EQ(t.log().Count("fr.json"), 0);
    // One unknown form drops the whole entry, its valid "one" included, so the lookup ends at the
    // key.
    EXPECT_EQ(hr::Tr("forms"), "forms");
}

TEST(Catalogue, ReaderSurvivesTheJsonCorpus) {
    CatalogueFixture f(std::map<std::string, std::string>{{"en", R"({"hello": "Hello"})"}});
    int files = 0;
    for (const hrtest::CorpusFile& in : hrtest::JsonInputs()) {
        f.t().log().Clear();
        // The corpus goes into German while English is current, so the lookup after the loop shows
        // that no input disturbed the language in use.
        const bool read = f.cat().AddFile("de", in.text, in.name);
        // Names starting with "n_" must be refused. Other inputs may go either way, since valid
        // JSON need not be an object of texts, but each refusal must log exactly one error.
        if (in.name.starts_with("n_")) {
            EXPECT_FALSE(read) << in.name;
        }
        if (!read) {
            EXPECT_EQ(f.t().log().CountLevel(hr::LogLevel::Error), 1) << in.name;
        }
        ++files;
    }
    EXPECT_EQ(hr::Tr("hello"), "Hello");
    hrtest::ExpectCorpusCovered(files);
}

// The placeholders of a text: what a translation must keep.
std::set<std::string> Placeholders(const std::string& text) {
    std::set<std::string> out;
    // The search resumes one character after each "{", and an opening brace with no "}" after it
    // adds nothing. "You got {amount} {unit}!" gives {amount, unit}; a name used twice counts
    // once.
    for (size_t open = text.find('{'); open != std::string::npos; open = text.find('{', open + 1))
        if (const size_t close = text.find('}', open); close != std::string::npos)
            out.insert(text.substr(open + 1, close - open - 1));
    return out;
}

// The shipped files: every one reads cleanly, holds only keys English has, and its texts keep
// English's placeholders (a translation that drops "{amount}" would show a wrong sum; a plural
// form may leave out "{count}", as in "a coin").
TEST(Catalogue, ShippedFilesReadCleanlyAndKeepEnglishsKeysAndPlaceholders) {
    hrtest::TestRuntime t;
    Catalogue& cat = Catalogue::Get();
    EXPECT_EQ(t.log().CountLevel(hr::LogLevel::Error), 0);
    std::map<std::string, std::set<std::string>> english;  // every placeholder of each entry
    std::set<std::string> plural;
    for (const Catalogue::Item& item : cat.Texts("en")) {
        // The forms of a plural entry are merged into one set. Indexing also creates the entry for
        // a text without placeholders, which the contains() check below depends on.
        english[item.key].merge(Placeholders(item.text));
        if (!item.form.empty()) plural.insert(item.key);
    }
    for (std::string_view code : Catalogue::Languages()) {
        EXPECT_NE(cat.NameOf(code), code) << code << " has no language.name";
        for (const Catalogue::Item& item : cat.Texts(code)) {
            // This must come before english[item.key] is indexed below, which would quietly add a
            // missing key with an empty set.
            ASSERT_TRUE(english.contains(item.key))
                << code << ": '" << item.key << "' is not in English";
            // An entry has to be plural in both languages or in neither.
            EXPECT_EQ(item.form.empty(), !plural.contains(item.key)) << code << ": " << item.key;
            std::set<std::string> want = english[item.key];
            std::set<std::string> have = Placeholders(item.text);
            // "count" is removed from both sides, so "a coin" passes beside "{count} coins". Every
            // other placeholder of the English forms must appear in each translated form.
            if (!item.form.empty()) {
                want.erase("count");
                have.erase("count");
            }
            EXPECT_EQ(have, want) << code << ": " << item.key << " " << item.form;
        }
    }
}

}  // namespace
