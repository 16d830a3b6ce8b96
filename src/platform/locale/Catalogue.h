#pragma once
// The text catalogue: every text a player reads, per language, from assets/locale/LANG.json
// (the setting "locale.dir" points elsewhere). A file is one flat object of entries:
//
//   { "store.coins": "{amount} coins",
//     "level.coinsEarned": { "one": "{count} coin", "other": "{count} coins" } }
//
// An entry is a text or its plural forms ("zero"/"one"/"two"/"few"/"many"/"other", chosen by
// the argument "count" under the language's plural rule; "other" stands in for a form left
// out). "{name}" is replaced by the argument of that name. An entry missing in a language
// shows the English one, an entry missing in English shows its key; each such miss is one log
// line, once. The language shown follows the system's locale until the player picks one.
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/Widgets.h"

namespace hr {

class Runtime;

/// The plural forms of CLDR for whole numbers.
enum class PluralForm { Zero, One, Two, Few, Many, Other };

class Catalogue {
  public:
    /// Reads every shipped language's file from the locale folder and shows the system's.
    explicit Catalogue(Runtime& runtime);
    /// The catalogue of the current runtime.
    static Catalogue& Get();

    /// The codes of the shipped languages (their files' names), English first.
    static const std::vector<std::string_view>& Languages();
    /// The name of language `code` in itself: its file's entry "language.name" (the code when
    /// the file lacks it).
    std::string NameOf(std::string_view code) const;
    static bool Ships(std::string_view code);
    /// The shipped language of a POSIX locale name ("pt_BR.UTF-8" -> "pt-BR", "de_AT" -> "de"),
    /// "" when none fits ("C", "pt_PT", "fr_FR").
    static std::string LanguageOfLocale(std::string_view locale);
    /// The system's locale: the first set of LC_ALL, LC_MESSAGES and LANG, or the setting
    /// "locale.system" when it is given (tests and QA runs pin it so).
    std::string SystemLocale() const;
    /// The language the system asks for, English when it asks for none we ship.
    std::string SystemLanguage() const;
    /// The form of `count` under `code`'s plural rule (English's rule for a code without one).
    static PluralForm PluralOf(std::string_view code, long long count);

    /// The language shown.
    const std::string& language() const { return language_; }
    /// True when the shown language is the player's choice, false when it follows the system.
    bool chosen() const { return chosen_; }
    /// Shows `code` (a shipped language) as the player's choice; false, and nothing changes,
    /// for a code we do not ship. Every keyed text on screen is made again in it.
    bool Choose(std::string_view code);
    /// Shows the system's language again.
    void FollowSystem();

    /// The text of `key` in the language shown with `args` put in.
    std::string Resolve(std::string_view key, const TextArgs& args = {});
    /// True when `code`'s own file has the entry `key` (no fallback).
    bool Has(std::string_view code, std::string_view key) const;
    /// One text of a language's file: an entry's text, or one of its plural forms.
    struct Item {
        std::string key;
        std::string form;  ///< "" for a plain text, else "one", "few", ...
        std::string text;
    };
    /// Every text of `code`'s own file, in key order: what the glyph and fit checks draw.
    std::vector<Item> Texts(std::string_view code) const;
    /// Adds or replaces `code`'s entries from a document in the catalogue's format, as if it
    /// were that language's file (`source` names it in log lines). False after one error line
    /// when the document is not a flat object of entries.
    bool AddFile(std::string_view code, std::string_view text, const std::string& source);

    /// Makes every keyed text of the loaded scenes again (active or not).
    void Retranslate();

  private:
    struct Entry {
        std::map<std::string, std::string, std::less<>> forms;  // "" for a plain text
    };
    using Table = std::map<std::string, Entry, std::less<>>;

    void Show(std::string code, bool chosen);
    const Entry* Find(std::string_view code, std::string_view key) const;
    std::string FormatDecimal(double value, int digits);
    std::string Fill(std::string_view key, const std::string& pattern, const TextArgs& args);
    const std::string* Pick(const Entry& entry, const std::string& code, const TextArgs& args);

    Runtime& runtime_;
    std::map<std::string, Table, std::less<>> languages_;
    std::string language_ = "en";
    bool chosen_ = false;
    std::map<std::string, bool, std::less<>> logged_;  // misses already logged
};

/// The text of `key` in the language shown (Catalogue::Resolve of the current runtime).
std::string Tr(std::string_view key, const TextArgs& args = {});
/// Shows the catalogue entry `key` with `args` in `text`, now and after every language change;
/// an empty key shows nothing.
void SetText(Text& text, std::string key, TextArgs args = {});
/// Shows `plain` (a number, a clock, a name the player gave) in `text`: no catalogue entry.
void SetPlainText(Text& text, std::string plain);

}  // namespace hr
