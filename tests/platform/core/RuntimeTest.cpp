#include <gtest/gtest.h>

#include "platform/core/Runtime.h"

TEST(Runtime, Boots) {
    hr::Runtime rt({});
    rt.Frame();
}
