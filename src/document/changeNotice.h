#pragma once

#include <functional>
#include <vector>

namespace trace {

// What an edit changed, so that whoever follows the trace redoes only what
// depends on it.
enum class Change : unsigned {
    None = 0,
    Elements = 1,  // the confirmed elements and the group number
    Pick = 2,  // the markers and vertices of the current pick
    Scales = 4,  // the scales, and with them the state of the tracing
    Picture = 8,  // the prepared picture
};

constexpr Change operator|(Change a, Change b) { return static_cast<Change>(static_cast<unsigned>(a) | static_cast<unsigned>(b)); }
constexpr bool any(Change changes, Change of) { return (static_cast<unsigned>(changes) & static_cast<unsigned>(of)) != 0; }

// The document's listeners: each hears every change once, after it is made.
class ChangeNotice {
public:
    void listen(std::function<void(Change)> listener) { listeners_.push_back(std::move(listener)); }
    void announce(Change changes) const
    {
        for (const auto& listener : listeners_)
            listener(changes);
    }

private:
    std::vector<std::function<void(Change)>> listeners_;
};

}  // namespace trace
