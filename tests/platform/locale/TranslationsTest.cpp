// The shipped translations are complete: a player of any language reads no English fallback,
// and a count shows in the form its language's grammar asks for.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/locale/Catalogue.h"
#include "support/TestRuntime.h"

namespace {

using hr::Catalogue;
using hr::PluralForm;

const char* FormName(PluralForm form) {
    switch (form) {
        case PluralForm::Zero:
            return "zero";
        case PluralForm::One:
            return "one";
        case PluralForm::Two:
            return "two";
        case PluralForm::Few:
            return "few";
        case PluralForm::Many:
            return "many";
        case PluralForm::Other:
            return "other";
    }
    return "other";
}

// Every language has each entry of English; an entry with plural forms has every form its
// language's rule picks for a whole number, and "other" (the form that stands in for a missing
// one); and a form that stands for more than one number shows the number: Russian's "one" is
// also 21's form, Portuguese's also 0's, so "{count}" must be in it.
TEST(Translations, EveryLanguageHasEveryEntryAndThePluralFormsItsGrammarNeeds) {
    hrtest::TestRuntime t;
    Catalogue& cat = Catalogue::Get();
    std::map<std::string, bool> english;  // key -> has plural forms
    for (const Catalogue::Item& item : cat.Texts("en"))
        english[item.key] = english[item.key] || !item.form.empty();
    ASSERT_FALSE(english.empty());
    for (std::string_view code : Catalogue::Languages()) {
        std::map<std::string, std::vector<long long>> numbers;  // form -> the numbers it is for
        numbers["other"];
        for (long long n = 0; n <= 1000; ++n)
            numbers[FormName(Catalogue::PluralOf(code, n))].push_back(n);
        std::map<std::string, std::map<std::string, std::string>> texts;  // key -> form -> text
        for (const Catalogue::Item& item : cat.Texts(code))
            texts[item.key][item.form] = item.text;
        for (const auto& [key, plural] : english) {
            const auto entry = texts.find(key);
            if (entry == texts.end()) {
                ADD_FAILURE() << code << " has no entry '" << key << "'";
                continue;
            }
            if (!plural) continue;
            for (const auto& [form, ns] : numbers) {
                const auto text = entry->second.find(form);
                if (text == entry->second.end()) {
                    ADD_FAILURE() << code << ": '" << key << "' has no form \"" << form << "\"";
                    continue;
                }
                if (ns.size() > 1) {
                    EXPECT_NE(text->second.find("{count}"), std::string::npos)
                        << code << ": '" << key << "' form \"" << form << "\" (\"" << text->second
                        << "\") stands for " << ns[0] << " and " << ns[1]
                        << " too, but does not show the number";
                }
            }
        }
    }
}

}  // namespace
