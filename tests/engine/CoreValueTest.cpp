/*
 * Checks how a Value changes kind on demand: calling a map accessor on an empty one turns it into
 * that map, and scalar accessors convert whatever is stored. The cases then cover copying,
 * assigning a value from inside itself, and reads that are out of range or empty.
 */
#include <gtest/gtest.h>

#include "engine/core/Value.h"

using engine::Value;

TEST(Value, MapsByIntAndTextKeyReadIntegersAsFloat) {
    Value slot;
    slot.asIntKeyMap()[3] = Value(7);
    slot.asIntKeyMap()[4] = Value("x");
    EXPECT_EQ(slot.getType(), Value::Type::IntKeyMap);
    EXPECT_FLOAT_EQ(slot.asIntKeyMap().at(3).asFloat(), 7.0f);
    EXPECT_EQ(slot.asIntKeyMap().at(4).asString(), "x");

    Value byText;
    byText.asValueMap()["count"] = Value(12);
    byText.asValueMap()["count"] = Value(byText.asValueMap()["count"].asInt() + 1); // change in place
    EXPECT_EQ(byText.asValueMap().at("count").asInt(), 13);
    EXPECT_DOUBLE_EQ(byText.asValueMap().at("count").asDouble(), 13.0);
}

TEST(Value, CopiesAreDeep) {
    Value a;
    a.asValueMap()["k"] = Value(1);
    Value b = a;
    // If the two shared one map, this write would show up in a as well.
    b.asValueMap()["k"] = Value(2);
    EXPECT_EQ(a.asValueMap().at("k").asInt(), 1);
    EXPECT_EQ(b.asValueMap().at("k").asInt(), 2);
}

TEST(Value, TakesAnEntryOfItsOwnContainer) {
    Value byText;
    byText.asValueMap()["n"] = Value(5);
    // The source lives inside the map this assignment replaces, so its content has to be taken
    // before that map goes.
    byText = byText.asValueMap()["n"];
    EXPECT_EQ(byText.asInt(), 5);
    Value byInt;
    byInt.asIntKeyMap()[1] = Value("text");
    byInt = byInt.asIntKeyMap()[1];
    EXPECT_EQ(byInt.asString(), "text");
    Value nested;
    nested.asValueMap()["inner"].asValueMap()["k"] = Value(2.5);
    nested = nested.asValueMap()["inner"];
    EXPECT_DOUBLE_EQ(nested.asValueMap().at("k").asDouble(), 2.5);
}

TEST(Value, ConversionsClampAndDefault) {
    // Text and doubles beyond the int range stop at its maximum instead of wrapping.
    EXPECT_EQ(Value("99999999999").asInt(), 2147483647);
    EXPECT_EQ(Value(3e12).asInt(), 2147483647);
    EXPECT_EQ(Value().asInt(), 0);
    EXPECT_EQ(Value().asString(), "");
    EXPECT_TRUE(Value().asValueMap().empty());
}
