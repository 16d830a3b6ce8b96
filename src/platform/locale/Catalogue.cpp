/*
 * Loads one table of texts per shipped language, works out which language to show and turns keys
 * into finished text. The constructor passes each file to AddFile, then takes the system's
 * language. A lookup runs from Resolve through Find and Pick to a pattern, which Fill completes;
 * Fill calls Resolve again for arguments that are themselves keys. SetText leaves the key and
 * arguments in the widget, so a language change in Show can have Retranslate make the same text
 * again.
 */
#include "platform/locale/Catalogue.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "platform/assets/Assets.h"
#include "platform/core/FileText.h"
#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"

namespace hr {

namespace {

constexpr std::string_view kEnglish = "en";

// Serves both directions: AddFile checks the form names of a document against it, and FormName
// searches it by value.
const std::map<std::string_view, PluralForm>& FormNames() {
    static const std::map<std::string_view, PluralForm> names = {
        {"zero", PluralForm::Zero}, {"one", PluralForm::One},   {"two", PluralForm::Two},
        {"few", PluralForm::Few},   {"many", PluralForm::Many}, {"other", PluralForm::Other}};
    return names;
}

std::string_view FormName(PluralForm form) {
    for (const auto& [name, f] : FormNames())
        if (f == form) return name;
    return "other";
}

// The cast matters because isalnum is undefined for negative values, which bytes of UTF-8 text can
// be where char is signed.
bool IsNameChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

}  // namespace

Catalogue::Catalogue(Runtime& runtime) : runtime_(runtime) {
    const std::string dir =
        runtime.settings().Get<std::string>("locale.dir", Assets::Dir() + "/locale");
    for (std::string_view code : Languages()) {
        const std::string path = dir + "/" + std::string(code) + ".json";
        const FileRead read = ReadFileText(path);
        if (read.status != FileRead::Status::Ok) {
            Log::Error("Locale file " + path + " cannot be read" +
                       (read.error.empty() ? std::string(": it is missing") : ": " + read.error));
            // A language without a readable file gets no table here, so its lookups fall back to
            // English in Resolve.
            continue;
        }
        AddFile(code, read.text, path);
    }
    // Set directly rather than through Show, so start-up neither logs a language change nor
    // retranslates.
    language_ = SystemLanguage();
}

Catalogue& Catalogue::Get() {
    return Runtime::Get().Service<Catalogue>();
}

const std::vector<std::string_view>& Catalogue::Languages() {
    static const std::vector<std::string_view> languages = {"en", "es", "pt-BR", "de", "ru"};
    return languages;
}

bool Catalogue::Ships(std::string_view code) {
    for (std::string_view shipped : Languages())
        if (shipped == code) return true;
    return false;
}

// Looks only in the language's own table, without the English fallback of Resolve, so a missing
// name can't appear as another language's. An entry with plural forms also gives the code.
std::string Catalogue::NameOf(std::string_view code) const {
    const Entry* entry = Find(code, "language.name");
    if (!entry || !entry->forms.contains("")) return std::string(code);
    return entry->forms.at("");
}

std::string Catalogue::LanguageOfLocale(std::string_view locale) {
    // language[_territory][.codeset][@modifier]
    locale = locale.substr(0, locale.find_first_of(".@"));
    // For "pt_BR.UTF-8" the cut above leaves "pt_BR"; the language is then "pt" and withRegion
    // "pt-BR", which ships. For "pt_PT" neither "pt-PT" nor "pt" ships, so the result is empty.
    // Without a separator, substr takes the whole name.
    const size_t sep = locale.find_first_of("_-");
    const std::string language(locale.substr(0, sep));
    std::string withRegion = language;
    if (sep != std::string_view::npos) {
        withRegion += '-';
        withRegion += locale.substr(sep + 1);
    }
    // A shipped regional language ("pt-BR") is matched whole; a plain one ("de") by its
    // language alone, whatever the region ("de_AT").
    if (withRegion != language && Ships(withRegion)) return withRegion;
    if (!language.empty() && Ships(language)) return language;
    return "";
}

std::string Catalogue::SystemLocale() const {
    // A pinned value wins even when it is an empty string: the environment is then not asked, and
    // SystemLanguage ends at English.
    if (const nlohmann::json& pinned = runtime_.settings().At("locale.system"); !pinned.is_null())
        return runtime_.settings().Get<std::string>("locale.system", "");
    // A variable that is set but empty counts as unset, and the next one is tried.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char* value = std::getenv(name); value && *value) return value;
    return "";
}

std::string Catalogue::SystemLanguage() const {
    const std::string code = LanguageOfLocale(SystemLocale());
    return code.empty() ? std::string(kEnglish) : code;
}

PluralForm Catalogue::PluralOf(std::string_view code, long long count) {
    // The sign is dropped in unsigned arithmetic, since negating the lowest long long would
    // overflow. A count of -1 takes the form of 1.
    const unsigned long long n = count < 0 ? 0ULL - static_cast<unsigned long long>(count)
                                           : static_cast<unsigned long long>(count);
    if (code == "ru") {
        // The last two digits single out the teens: 21 gives One and 22 Few, but 11, 12 and 112
        // give Many.
        const unsigned long long mod10 = n % 10, mod100 = n % 100;
        if (mod10 == 1 && mod100 != 11) return PluralForm::One;
        if (mod10 >= 2 && mod10 <= 4 && (mod100 < 12 || mod100 > 14)) return PluralForm::Few;
        return PluralForm::Many;
    }
    // Brazilian Portuguese counts 0 and 1 as one; English, German and Spanish only 1.
    if (code == "pt-BR") return n <= 1 ? PluralForm::One : PluralForm::Other;
    return n == 1 ? PluralForm::One : PluralForm::Other;
}

bool Catalogue::Choose(std::string_view code) {
    if (!Ships(code)) return false;
    Show(std::string(code), true);
    return true;
}

void Catalogue::FollowSystem() {
    Show(SystemLanguage(), false);
}

void Catalogue::Show(std::string code, bool chosen) {
    // Recorded before the early return, so picking the language already shown still turns it into
    // the player's choice, and FollowSystem can undo that without a retranslation.
    chosen_ = chosen;
    if (code == language_) return;
    language_ = std::move(code);
    Log::Info("Language: " + language_);
    Retranslate();
}

// Gives null both for a language without a table and for a key missing from it. The pointer leads
// into the map itself, so no copy is made.
const Catalogue::Entry* Catalogue::Find(std::string_view code, std::string_view key) const {
    const auto lang = languages_.find(code);
    if (lang == languages_.end()) return nullptr;
    const auto it = lang->second.find(key);
    return it == lang->second.end() ? nullptr : &it->second;
}

bool Catalogue::Has(std::string_view code, std::string_view key) const {
    return Find(code, key) != nullptr;
}

// A plain text is used whatever the count. Otherwise the form follows the plural rule of the
// language the entry came from: 3 in Russian looks for "few", then for "other". Null means that
// neither is there, which Resolve treats like a missing entry.
const std::string* Catalogue::Pick(const Entry& entry, const std::string& code,
                                   const TextArgs& args) {
    if (const auto plain = entry.forms.find(""); plain != entry.forms.end()) return &plain->second;
    // Stays 0 when no numeric argument is named "count", so the form for zero items is chosen.
    long long count = 0;
    for (const TextArg& arg : args)
        if (arg.name == "count" && arg.kind == TextArg::Kind::Number) count = arg.number;
    if (const auto form = entry.forms.find(FormName(PluralOf(code, count)));
        form != entry.forms.end())
        return &form->second;
    const auto other = entry.forms.find("other");
    return other == entry.forms.end() ? nullptr : &other->second;
}

std::string Catalogue::Resolve(std::string_view key, const TextArgs& args) {
    const std::string* pattern = nullptr;
    if (const Entry* entry = Find(language_, key)) pattern = Pick(*entry, language_, args);
    if (!pattern && language_ != kEnglish) {
        std::string miss = language_ + ":";
        miss += key;
        // The key of logged_ includes the language, so the same text missing from two languages
        // gives one line for each.
        if (!logged_[miss]) {
            logged_[miss] = true;
            Log::Error("Text '" + std::string(key) + "' has no " + language_ +
                       " entry: the English one is shown");
        }
        const std::string english(kEnglish);
        // English is passed on as the code too, so that the English entry is read with English
        // plural forms rather than those of the language shown.
        if (const Entry* entry = Find(english, key)) pattern = Pick(*entry, english, args);
    }
    if (!pattern) {
        std::string miss = "en:";
        miss += key;
        if (!logged_[miss]) {
            logged_[miss] = true;
            Log::Error("Text '" + std::string(key) + "' is not in the catalogue: its key is shown");
        }
        return std::string(key);
    }
    return Fill(key, *pattern, args);
}

// Scans the pattern once and appends to a separate string, so braces inside an inserted value are
// not expanded again.
std::string Catalogue::Fill(std::string_view key, const std::string& pattern,
                            const TextArgs& args) {
    std::string out;
    out.reserve(pattern.size());
    for (size_t i = 0; i < pattern.size();) {
        size_t end = i + 1;
        if (pattern[i] == '{')
            while (end < pattern.size() && IsNameChar(pattern[end]))
                ++end;
        // Anything but a brace, at least one name character and a closing brace is ordinary text,
        // copied one character at a time. In "{count} coins" end stops at 6, the name is the 5
        // characters from 1, and scanning resumes at 7.
        if (pattern[i] != '{' || end == i + 1 || end >= pattern.size() || pattern[end] != '}') {
            out += pattern[i++];
            continue;
        }
        const std::string_view name(pattern.data() + i + 1, end - i - 1);
        const TextArg* found = nullptr;
        for (const TextArg& arg : args)
            if (arg.name == name) found = &arg;
        if (!found) {
            std::string miss = "arg:";
            miss += key;
            miss += ':';
            miss += name;
            if (!logged_[miss]) {
                logged_[miss] = true;
                Log::Error("Text '" + std::string(key) + "' was given no value for {" +
                           std::string(name) + "}");
            }
            // The placeholder stays visible, braces included, when it has no value.
            out.append(pattern, i, end + 1 - i);
        } else if (found->kind == TextArg::Kind::Number) {
            out += std::to_string(found->number);
        } else if (found->kind == TextArg::Kind::Decimal) {
            // For a decimal argument, the number field carries the count of fraction digits.
            out += FormatDecimal(found->decimal, static_cast<int>(found->number));
        } else if (found->kind == TextArg::Kind::Key) {
            // The entry sees the other arguments ("{count}" of a prize's unit), not itself.
            TextArgs rest;
            // Compared by address, so just the argument in use is dropped. Each nested Resolve
            // thus gets one argument fewer, which ends the recursion even if entries refer to each
            // other.
            for (const TextArg& arg : args)
                if (&arg != found) rest.push_back(arg);
            out += Resolve(found->text, rest);
        } else {
            out += found->text;
        }
        i = end + 1;
    }
    return out;
}

std::string Catalogue::FormatDecimal(double value, int digits) {
    char buffer[64];
    // Digits are held to 0 to 9. With 0 there is no point in the output and so no sign to look up;
    // 2.5 with 1 digit becomes "2,5" where the sign is a comma.
    std::snprintf(buffer, sizeof buffer, "%.*f", std::clamp(digits, 0, 9), value);
    std::string out = buffer;
    // The sign between the whole and the fraction is the language's ("format.decimalSign").
    if (const size_t dot = out.find('.'); dot != std::string::npos)
        out.replace(dot, 1, Resolve("format.decimalSign"));
    return out;
}

std::vector<Catalogue::Item> Catalogue::Texts(std::string_view code) const {
    std::vector<Item> out;
    const auto lang = languages_.find(code);
    if (lang == languages_.end()) return out;
    for (const auto& [key, entry] : lang->second)
        for (const auto& [form, text] : entry.forms)
            out.push_back({key, form, text});
    return out;
}

// Entries are gathered in a table of their own and merged at the end, so a document that fails to
// parse or is no object changes nothing. Bad entries are skipped and counted, and the result is
// still true. Texts already on screen keep their wording until they are resolved again.
bool Catalogue::AddFile(std::string_view code, std::string_view text, const std::string& source) {
    std::string error;
    const std::optional<nlohmann::json> doc = TryParseJson(text, &error);
    if (!doc) {
        Log::Error("Locale file " + source + " is not valid JSON: " + error);
        return false;
    }
    if (!doc->is_object()) {
        Log::Error("Locale file " + source + " is not an object of texts");
        return false;
    }
    Table table;
    std::string firstBad;
    int bad = 0;
    for (const auto& [key, value] : doc->items()) {
        Entry entry;
        if (value.is_string()) {
            entry.forms[""] = value.get<std::string>();
        } else if (value.is_object() && !value.empty()) {
            for (const auto& [form, formText] : value.items()) {
                if (!FormNames().contains(form) || !formText.is_string()) {
                    // One unknown form name or non-text value discards the whole entry; the
                    // emptied forms make the check below count it as bad.
                    entry.forms.clear();
                    break;
                }
                entry.forms[form] = formText.get<std::string>();
            }
        }
        if (entry.forms.empty()) {
            if (bad++ == 0) firstBad = key;
            continue;
        }
        table[key] = std::move(entry);
    }
    if (bad > 0)
        Log::Error("Locale file " + source + ": " + std::to_string(bad) +
                   " of its entries are neither a text nor an object of plural forms and are "
                   "left out (the first: '" +
                   firstBad + "')");
    Table& into = languages_[std::string(code)];
    for (auto& [key, entry] : table)
        into[key] = std::move(entry);
    return true;
}

void Catalogue::Retranslate() {
    std::vector<Text*> texts;
    for (Scene* scene : {&runtime_.ActiveScene(), &runtime_.Survivors()})
        for (const auto& root : scene->roots())
            root->GetComponentsInChildren<Text>(texts, true);
    // Texts without a key were set by SetPlainText or never keyed, and keep what they show.
    for (Text* text : texts)
        if (!text->key.empty()) text->text = Resolve(text->key, text->args);
}

std::string Tr(std::string_view key, const TextArgs& args) {
    return Catalogue::Get().Resolve(key, args);
}

void SetText(Text& text, std::string key, TextArgs args) {
    if (key.empty()) return SetPlainText(text, "");
    // Must come before the moves below, which empty key and args.
    text.text = Catalogue::Get().Resolve(key, args);
    text.key = std::move(key);
    text.args = std::move(args);
}

void SetPlainText(Text& text, std::string plain) {
    // Without clearing the key, the next Retranslate would overwrite the plain text with the old
    // entry.
    text.key.clear();
    text.args.clear();
    text.text = std::move(plain);
}

}  // namespace hr
