// The page parses what jsonText writes with JSON.parse: any text and any number must come out
// as JSON, members in the order they were set.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "engine/scene/JsonText.h"

using namespace engine;

TEST(JsonTextTest, KeepsOrderAndNestingOnOneLine) {
    Value v = Value::object();
    v.set("scene", Value::string("MainMenu"));
    v.set("b", Value::boolean(true));
    Value list = Value::array();
    list.push(Value::integer(-3));
    list.push(Value::number(0.5));
    list.push(Value());
    v.set("a", std::move(list));
    v.set("empty", Value::object());
    EXPECT_EQ(jsonText(v), R"({"scene":"MainMenu","b":true,"a":[-3,0.5,null],"empty":{}})");
}

TEST(JsonTextTest, AnyTextOrNumberStillParses) {
    struct Case {
        Value value;
        std::string json;
    } cases[] = {
        {Value::string("say \"hi\"\\\n\x1b"), R"("say \"hi\"\\\n\u001b")"},
        {Value::string("cash \xff"), "\"cash \xef\xbf\xbd\""}, // stored before keys had to be UTF-8
        {Value::number(std::numeric_limits<double>::quiet_NaN()), "null"},
        {Value::number(std::numeric_limits<double>::infinity()), "null"},
    };
    for (const Case& c : cases) EXPECT_EQ(jsonText(c.value), c.json);
}
