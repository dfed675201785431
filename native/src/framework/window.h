// Windows as the application code sees them: found by label, driven by WindowOp.
#pragma once

#include <memory>
#include <optional>
#include <string>

namespace fw {

enum class WindowOpKind {
    Show,
    Hide,
    Close,
    SetFocus,
    Minimize,
    Maximize,
    Unmaximize,
    IsMaximized,  // the only operation with a reply
    SetTitle,
    SetDecorations,
};

struct WindowOp {
    WindowOpKind kind;
    std::string title;  // SetTitle
    bool flag = false;  // SetDecorations

    static WindowOp show() { return {WindowOpKind::Show, {}, false}; }
    static WindowOp hide() { return {WindowOpKind::Hide, {}, false}; }
    static WindowOp close() { return {WindowOpKind::Close, {}, false}; }
    static WindowOp set_focus() { return {WindowOpKind::SetFocus, {}, false}; }
    static WindowOp minimize() { return {WindowOpKind::Minimize, {}, false}; }
    static WindowOp maximize() { return {WindowOpKind::Maximize, {}, false}; }
    static WindowOp unmaximize() { return {WindowOpKind::Unmaximize, {}, false}; }
    static WindowOp is_maximized() { return {WindowOpKind::IsMaximized, {}, false}; }
    static WindowOp set_title(std::string t) { return {WindowOpKind::SetTitle, std::move(t), false}; }
    static WindowOp set_decorations(bool on) { return {WindowOpKind::SetDecorations, {}, on}; }
};

// What an operation answers: IsMaximized carries the state, every other operation nothing.
using WindowOpReply = std::optional<bool>;

class Window {
public:
    virtual ~Window() = default;
    virtual const std::string& label() const = 0;
};

using WindowRef = std::shared_ptr<Window>;

}  // namespace fw
