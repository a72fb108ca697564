#pragma once
// bs::pair: a plain two-field record; copying copies both fields.

namespace bs {

template <typename K, typename V>
struct pair {
    K first{};
    V second{};

    pair() = default;
    pair(const K& k, const V& v) : first(k), second(v) {}
};

} // namespace bs
