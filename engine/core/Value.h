#pragma once
// A data value as scene files hold it (a small tree like the JSON it comes from), so that
// component field binding does not depend on any parser.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

class Value {
public:
    enum class Kind : std::uint8_t { Null, Bool, Int, Float, String, Array, Object };

    Value() = default;
    static Value boolean(bool b) {
        Value v;
        v.kind_ = Kind::Bool;
        v.b_ = b;
        return v;
    }
    static Value integer(std::int64_t i) {
        Value v;
        v.kind_ = Kind::Int;
        v.i_ = i;
        return v;
    }
    static Value number(double d) {
        Value v;
        v.kind_ = Kind::Float;
        v.d_ = d;
        return v;
    }
    static Value string(std::string s) {
        Value v;
        v.kind_ = Kind::String;
        v.s_ = std::move(s);
        return v;
    }
    static Value array(std::vector<Value> a = {}) {
        Value v;
        v.kind_ = Kind::Array;
        v.arr_ = std::move(a);
        return v;
    }
    static Value object() {
        Value v;
        v.kind_ = Kind::Object;
        return v;
    }

    Kind kind() const { return kind_; }
    bool isNull() const { return kind_ == Kind::Null; }
    bool isNumber() const { return kind_ == Kind::Int || kind_ == Kind::Float; }
    bool asBool() const { return b_; }
    // A Float is cut toward zero, so 2.9 gives 2 and -2.9 gives -2; it must fit the 64-bit range.
    std::int64_t asInt() const { return kind_ == Kind::Int ? i_ : std::int64_t(d_); }
    double asNumber() const { return kind_ == Kind::Int ? double(i_) : d_; }
    const std::string& asString() const { return s_; }
    const std::vector<Value>& items() const { return arr_; }
    std::vector<Value>& items() { return arr_; }
    const std::vector<std::pair<std::string, Value>>& members() const { return obj_; }
    // Appends without looking for the key: after "a" is set to 1 and then to 2, both entries stay
    // and find returns the 1.
    void set(std::string key, Value v) { obj_.emplace_back(std::move(key), std::move(v)); }
    void push(Value v) { arr_.push_back(std::move(v)); }
    // The pointer refers into obj_, so a later set can invalidate it.
    const Value* find(std::string_view key) const {
        for (auto& [k, v] : obj_)
            if (k == key) return &v;
        return nullptr;
    }
    // A short name of the kind, for error messages ("a number", "a string" ...).
    const char* kindName() const;

private:
    Kind kind_ = Kind::Null;
    bool b_ = false;
    std::int64_t i_ = 0;
    double d_ = 0;
    std::string s_;
    std::vector<Value> arr_;
    std::vector<std::pair<std::string, Value>> obj_;
};

inline const char* Value::kindName() const {
    switch (kind_) {
    case Kind::Null:
        return "null";
    case Kind::Bool:
        return "a boolean";
    case Kind::Int:
        return "an integer";
    case Kind::Float:
        return "a number";
    case Kind::String:
        return "a string";
    case Kind::Array:
        return "an array";
    case Kind::Object:
        return "an object";
    }
    return "?";
}

} // namespace engine
