// The layout loader: reads one XML layout file with Xerces-C into windows and widgets, places them with their
// anchors, creates the companion widgets and runs the statements that give every widget its Lua object.
// Part of the UI manager; only CUIManager::LoadLayout and the UI tests use it.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include <xercesc/dom/DOMElement.hpp>

#include "ui/WidgetBase.h"

namespace th {

class CUIManager;

class LayoutLoader {
public:
    // Takes a finished top-level window into the manager's array; returns the pointer it now owns.
    using Adopt = std::function<UI*(std::unique_ptr<UI>)>;

    explicit LayoutLoader(CUIManager& manager) : m_manager(manager) {}
    // The last window built, or null when the file cannot be read or parsed, or a window in it failed (the
    // windows that did build are kept). Every failure is logged with the file, the line and the reason.
    UI* Load(const char* path, const Adopt& adopt);

private:
    std::unique_ptr<UI> BuildWindow(const xercesc::DOMElement* element, UI* parent);
    std::unique_ptr<UI> BuildWidget(const xercesc::DOMElement* element, UI* parent);
    std::unique_ptr<UI> CreateWidget(const std::string& kind, WidgetInit& init, const xercesc::DOMElement* element);
    void AttachToolTip(UI* owner, const xercesc::DOMElement* element);
    bool ReadName(const xercesc::DOMElement* element, UI* parent, std::string& name);
    void ReadRect(const xercesc::DOMElement* rect, WidgetInit& init);
    int32_t ReadAnchor(const xercesc::DOMElement* anchor, WidgetInit& init, float w, float h);
    void ReadColor(const xercesc::DOMElement* element, WidgetInit& init);
    void RunStatement(const char* kind, const std::string& name);
    void Fail(const xercesc::DOMElement* element, const std::string& reason);

    CUIManager& m_manager;
    std::string m_path;
};

} // namespace th
