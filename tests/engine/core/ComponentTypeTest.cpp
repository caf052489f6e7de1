#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/ComponentType.h"

using namespace engine;

namespace schematest {

// A base with a private field and an operation, and two classes that take them with base<>.
class Shape : public Component {
public:
    float width() const { return width_; }
    void grow() { width_ += 1; }

private:
    ENGINE_FIELDS_FRIEND(Shape);
    float width_ = 2;
};

class Square final : public Shape {
public:
    int corners = 4;
};

class Dot final : public Shape {
private:
    ENGINE_FIELDS_FRIEND(Dot);
    bool hollow_ = false;
};

ENGINE_FIELDS(Shape) {
    ENGINE_FIELD(width_).atLeast(0).about("how wide");
    t.op("grow", &Shape::grow);
}

ENGINE_COMPONENT(Square) {
    t.base<Shape>();
    ENGINE_FIELD(corners);
}

ENGINE_COMPONENT(Dot) {
    t.base<Shape>();
    ENGINE_FIELD(hollow_);
}

void registerShapes(ComponentRegistry& registry) {
    ENGINE_REGISTER(registry, Square);
    ENGINE_REGISTER(registry, Dot);
}

} // namespace schematest

namespace {

struct NoLoad final : LoadContext {
    void deferObject(std::string, std::function<std::string(SceneObject*)>) override {}
    std::string loadTemplate(const std::string&, TemplateRef&) override { return "no templates"; }
    std::string checkAsset(AssetKind, const std::string&) override { return {}; }
    const ComponentRegistry& components() const override { return *registry; }
    const ComponentRegistry* registry = nullptr;
};

std::vector<std::string> fieldNames(const ComponentType& t) {
    std::vector<std::string> out;
    for (auto& f : t.fields) out.push_back(f->name);
    return out;
}

} // namespace

// The base's fields come first, once, named without the private underscore, with what the base
// said about them; they read into and call through the derived object.
TEST(ComponentType, BaseFieldsAndOperationsServeEachDerivedClass) {
    ComponentRegistry registry;
    schematest::registerShapes(registry);
    const ComponentType& square = *registry.find("Square");
    const ComponentType& dot = *registry.find("Dot");
    EXPECT_EQ(fieldNames(square), (std::vector<std::string>{"width", "corners"}));
    EXPECT_EQ(fieldNames(dot), (std::vector<std::string>{"width", "hollow"}));
    EXPECT_EQ(dot.field("width")->about, "how wide");
    ASSERT_TRUE(dot.field("width")->range);
    ASSERT_NE(square.op("grow"), nullptr);

    std::unique_ptr<Component> c = square.create();
    auto& s = static_cast<schematest::Square&>(*c);
    NoLoad ctx;
    ctx.registry = &registry;
    EXPECT_EQ(square.field("width")->read(*c, Value::number(5), ctx), "");
    EXPECT_NE(square.field("width")->read(*c, Value::number(-1), ctx), ""); // the base's range holds
    square.op("grow")->invoke(*c, {});
    EXPECT_EQ(s.width(), 6);
    EXPECT_EQ(s.corners, 4);
}
