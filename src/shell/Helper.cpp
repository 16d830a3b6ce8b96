/*
 * Small stateless helpers for the screens: a name search through an object tree, a message that
 * fades in and out by itself, and the star text of a level.
 */
#include "shell/Helper.h"

#include <vector>

#include "platform/locale/Catalogue.h"
#include "platform/tween/Tween.h"

hr::GameObject* Helper::FindChild(hr::GameObject& parent, const std::string& name) {
    std::vector<hr::GameObject*> stack{&parent};
    while (!stack.empty()) {
        hr::GameObject* o = stack.back();
        stack.pop_back();
        if (o->name() == name) return o;
        const auto& kids = o->children();
        // Children are pushed last to first so that the first one is popped first: for children A
        // and B the stack gets B, then A, and all of A's descendants are searched before B.
        for (auto it = kids.rbegin(); it != kids.rend(); ++it)
            stack.push_back(it->get());
    }
    return nullptr;
}

void Helper::ShowMessage(hr::Text& messageUi, const std::string& msg, hr::Color textClr,
                         double stayDuration) {
    hr::SetText(messageUi, msg);
    messageUi.gameObject().SetActive(true);
    // The caller's alpha is dropped: the text starts invisible and the first fade takes it to 1.
    textClr.a = 0;
    messageUi.color = textClr;
    hr::Handle<hr::Text> text(&messageUi);
    hr::Tweens::Fade(messageUi, 1, 0.3).OnComplete([text, stayDuration] {
        if (!text) return;
        hr::Tweens::Fade(*text, 0, 0.3).SetDelay(stayDuration).OnComplete([text] {
            if (text) text->gameObject().SetActive(false);
        });
    });
}

std::string Helper::StarsLine(int stars) {
    std::string out;
    // Zero or a negative count skips the loop and gives an empty text; a count above 3 gives three
    // full stars.
    for (int i = 0; i < 3 && stars > 0; ++i)
        out += i < stars ? "\xE2\x98\x85" : "\xE2\x98\x86";  // a full star, an empty one
    return out;
}
