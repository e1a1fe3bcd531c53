// Reading layout files: Xerces-C parses the bytes (taken through the file system, so packed and loose files
// load alike) into a DOM tree, and the loader walks it element by element.
// Builds on the widgets, the UI manager's search and the script system.
#include "ui/LayoutLoader.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include <xercesc/dom/DOMAttr.hpp>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMNamedNodeMap.hpp>
#include <xercesc/dom/DOMNode.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/internal/XMLScanner.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/sax/ErrorHandler.hpp>
#include <xercesc/sax/Locator.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/XMLString.hpp>

#include "core/IEngine.h"
#include "core/math/MathLib.h"
#include "fs/IFileSystem.h"
#include "script/IScript.h"
#include "ui/CUIManager.h"
#include "ui/DisplayWidgets.h"
#include "ui/InputWidgets.h"
#include "ui/ListWidgets.h"
#include "ui/uiWindow.h"

namespace th {
namespace {

using namespace xercesc;

// Lengths in characters, and a text of exactly the bound still passes. kNumberBound also covers
// short words such as anchor points and font sizes: "BOTTOMRIGHT" has 11 characters and fits in
// 15.
constexpr size_t kNameBound = 255, kTextureBound = 259, kNumberBound = 15, kAnyBound = 511;
// 4,194,304 bytes. ReadFile compares the file's size with it before the buffer is allocated.
constexpr int kMaxLayoutBytes = 4 << 20;
// The key under which startElement stores an element's line and LineOf finds it again. Xerces
// takes zero-terminated UTF-16 here, hence the spelled-out array.
const XMLCh kLineKey[] = {'l', 'i', 'n', 'e', 0};

// UTF-16 from the parser to the Latin-1 bytes the fonts draw; anything beyond becomes '?'.
std::string ToText(const XMLCh* text) {
    std::string out;
    if (!text) return out;
    for (; *text; ++text)
        out.push_back(*text < 256 ? static_cast<char>(*text) : '?');
    return out;
}

// Namespaces are switched off in Load, so a prefix stays part of the name and would have to match
// too.
std::string NameOf(const DOMNode* node) { return ToText(node->getNodeName()); }

// What stops a parse that the layout must not get through: a DOCTYPE (its internal subset could declare
// entities that grow a small file into gigabytes), or elements nested past what the loader walks safely.
struct LayoutRefused {
    std::string reason;
    int line = 0;
};

// The parser that remembers each element's line, so a reason can point at it.
class LineDOMParser : public XercesDOMParser {
public:
    // The root element counts as level 1. BuildWindow calls itself for nested windows, so this
    // limit also bounds its recursion: at most 63 Window elements can lie inside one another below
    // the root.
    static constexpr int kMaxDepth = 64;

    void doctypeDecl(const DTDElementDecl&, const XMLCh* const, const XMLCh* const, const bool, const bool) override {
        // The exception leaves parse() at once and is caught in Load, so nothing of the document
        // is used.
        throw LayoutRefused{"a layout may not have a DOCTYPE", Line()};
    }
    // Takes back what startElement added, so m_depth is the number of elements open now and
    // siblings do not add up.
    void endElement(const XMLElementDecl& decl, const unsigned int urlId, const bool isRoot, const XMLCh* const prefix) override {
        --m_depth;
        XercesDOMParser::endElement(decl, urlId, isRoot, prefix);
    }
    void startElement(const XMLElementDecl& decl, const unsigned int urlId, const XMLCh* const prefix,
                      const RefVectorOf<XMLAttr>& attributes, const XMLSize_t count, const bool isEmpty,
                      const bool isRoot) override {
        // The scanner ends empty elements too, so every start counts.
        if (++m_depth > kMaxDepth) throw LayoutRefused{"elements nest deeper than 64", Line()};
        // The node that will hold an empty element: the current one, or the parent of a text node just read.
        DOMNode* holder = getCurrentNode();
        if (holder && holder->getNodeType() != DOMNode::ELEMENT_NODE && holder->getNodeType() != DOMNode::DOCUMENT_NODE)
            holder = holder->getParentNode();
        // The attributes arrive with this call, so the scanner has already read the whole start
        // tag; a tag spread over several lines gets the line it ends on.
        const XMLFileLoc line = getScanner() && getScanner()->getLocator() ? getScanner()->getLocator()->getLineNumber() : 0;
        XercesDOMParser::startElement(decl, urlId, prefix, attributes, count, isEmpty, isRoot);
        // An empty element is closed at once, so it is the holder's last child.
        DOMNode* element = isEmpty ? (holder ? holder->getLastChild() : nullptr) : getCurrentNode();
        // The number itself is stored in the pointer, so nothing is allocated and no handler is
        // needed to free it. LineOf casts it back.
        if (element) element->setUserData(kLineKey, reinterpret_cast<void*>(static_cast<uintptr_t>(line)), nullptr);
    }

private:
    // The line being read; only while the scanner is inside the document.
    int Line() const {
        return getScanner() && getScanner()->getLocator() ? static_cast<int>(getScanner()->getLocator()->getLineNumber()) : 0;
    }

    // Starts at zero and is not reset, which fits Load's use of a new parser for each file.
    int m_depth = 0;
};

// Collects the reason a parse failed, for Load to read afterwards. Load also writes into it when
// an exception ends the parse, so there is one place to look for the outcome.
class FirstError : public ErrorHandler {
public:
    void warning(const SAXParseException&) override {}
    void error(const SAXParseException&) override {} // validity against an internal DTD is not required
    void fatalError(const SAXParseException& e) override {
        // Later errors are often consequences of the first, so the first line and message are
        // kept.
        if (failed) return;
        failed = true;
        line = static_cast<int>(e.getLineNumber());
        message = ToText(e.getMessage());
    }
    void resetErrors() override {}

    bool failed = false;
    int line = 0;
    std::string message;
};

int LineOf(const DOMNode* node) { return node ? static_cast<int>(reinterpret_cast<uintptr_t>(node->getUserData(kLineKey))) : 0; }

// Skips the whitespace and comments between elements and keeps document order, on which
// BuildWindow and ReadRect depend. The pointers belong to the parser's document and end with it.
std::vector<const DOMElement*> ChildElements(const DOMElement* element) {
    std::vector<const DOMElement*> out;
    for (const DOMNode* n = element->getFirstChild(); n; n = n->getNextSibling())
        if (n->getNodeType() == DOMNode::ELEMENT_NODE) out.push_back(static_cast<const DOMElement*>(n));
    return out;
}

// The attribute's text; false when it is missing or longer than its bound.
bool Attribute(const DOMElement* element, const char* name, size_t bound, std::string& out) {
    // Room for 63 characters and the closing zero; the names asked for are short literals from
    // this loader.
    XMLCh wide[64];
    XMLString::transcode(name, wide, 63);
    const DOMAttr* attr = element->getAttributeNode(wide);
    if (!attr) return false;
    // The text is stored even when it turns out too long, so callers must go by the result and not
    // by `out`. A missing attribute leaves `out` as it was.
    out = ToText(attr->getValue());
    return out.size() <= bound;
}

// On false `out` keeps the caller's default. A number longer than 15 characters counts as missing:
// "0.12345678901234" has 16, so the default stands.
bool FloatAttribute(const DOMElement* element, const char* name, float& out) {
    std::string text;
    if (!Attribute(element, name, kNumberBound, text)) return false;
    out = ParseFloat(text.c_str());
    return true;
}

// A script text: the text of the element's first child node.
std::string ScriptText(const DOMElement* element, size_t bound) {
    // Just the first child node is read, so the script has to come before anything else in the
    // element. A nested element in that place has no value and gives an empty text.
    const DOMNode* first = element->getFirstChild();
    std::string text = first ? ToText(first->getNodeValue()) : std::string();
    // An overlong script is cut to its bound, whereas an overlong attribute makes Attribute return
    // false.
    if (text.size() > bound) text.resize(bound);
    return text;
}

// One row for each element that can stand for a widget. BuildWidget checks the attributes against
// it before CreateWidget makes the object.
struct KindInfo {
    const char* element;
    const char* luaClass; // null: no Lua object
    // Attributes without which the widget is left out; "text" is held to textBound, the others to
    // kTextureBound.
    std::vector<const char*> required;
    // The longest "text" the kind takes, required or not. With 0 just the general kAnyBound
    // applies.
    size_t textBound;
};

const KindInfo* FindKind(const std::string& element) {
    // Built on the first call and kept until the program ends, so the returned pointers stay
    // valid. A new row also needs a branch in CreateWidget.
    static const KindInfo kKinds[] = {
        {"Picture", "Picture", {"texture"}, 0},
        {"Text", "Text", {"text"}, 511},
        {"Button", "Button", {"normal", "down", "highlight"}, 127},
        {"CheckButton", "CheckButton", {"normal", "down", "highlight", "check", "text"}, 127},
        {"EditBox", "EditBox", {"texture"}, 0},
        {"Progress", "Progress", {"textureBkg", "textureInside"}, 127},
        {"ComboBox", "ComboBox", {"texture", "textureEx", "normal", "down", "highlight", "bkg"}, 0},
        {"Slider", "Slider", {"texture", "normal", "highlight"}, 0},
        {"List", "List", {"texture", "column", "highlight", "active"}, 0},
        {"Minimap", nullptr, {"texture"}, 0},
    };
    for (const KindInfo& k : kKinds)
        if (element == k.element) return &k;
    // BuildWindow uses this null to tell widgets from other elements, which it passes over without
    // a warning.
    return nullptr;
}

// A "Font" element's size: "middle" for headings and buttons, "title" for the menu's title, text otherwise.
int FontSize(const DOMElement* font) {
    std::string size;
    // A missing size, or one longer than 15 characters, falls back to the text font.
    if (!Attribute(font, "size", kNumberBound, size)) return 0;
    return size == "middle" ? 1 : size == "title" ? 2 : 0;
}

// For the other kinds a ToolTip child is passed over and reading goes on with the next child.
bool TakesToolTip(const std::string& kind) {
    return kind == "Picture" || kind == "Button" || kind == "CheckButton" || kind == "ComboBox";
}

bool ReadFile(const char* path, std::string& bytes) {
    if (!g_fileSystem || !path) return false;
    IFile* file = g_fileSystem->Open(path, FileRead);
    if (!file) return false;
    const int size = file->GetSize();
    // The size is checked before the resize, so a negative or huge value cannot drive the
    // allocation.
    bool ok = size >= 0 && size <= kMaxLayoutBytes;
    if (ok) {
        bytes.resize(static_cast<size_t>(size));
        // A short read counts as failure. An empty file succeeds here without a read and is then
        // turned down by the parser.
        ok = size == 0 || file->Read(bytes.data(), size) == size;
    }
    // Reached whether the read worked or not, so an opened file is closed on both paths.
    g_fileSystem->Close(file);
    return ok;
}

} // namespace

// Logs and nothing more; the caller decides whether to drop the widget, the window or the whole
// load. It relies on Load having set m_path.
void LayoutLoader::Fail(const DOMElement* element, const std::string& reason) {
    if (g_engine) g_engine->Warning("Layout %s, line %d: %s\n", m_path.c_str(), LineOf(element), reason.c_str());
}

// Hands each finished top-level window to `adopt` and returns the last one. Null means the file
// was not read or parsed, something in it failed, or it held no Window. Windows adopted before a
// failure stay adopted, so null does not mean that nothing was added.
UI* LayoutLoader::Load(const char* path, const Adopt& adopt) {
    m_path = path ? path : "";
    std::string bytes;
    if (!ReadFile(path, bytes)) {
        if (g_engine) g_engine->Warning("Layout %s cannot be read\n", m_path.c_str());
        return nullptr;
    }
    // The parser holds pointers to these two, so they outlive it.
    SecurityManager security;
    // A second barrier behind the refusal of a DOCTYPE.
    security.setEntityExpansionLimit(1000);
    FirstError errors;
    LineDOMParser parser;
    parser.setValidationScheme(XercesDOMParser::Val_Auto);
    parser.setDoNamespaces(false);
    parser.setDoSchema(false);
    parser.setLoadExternalDTD(false);
    // Layouts never need outside entities, and a file must not be able to pull one in or blow up in memory.
    parser.setDisableDefaultEntityResolution(true);
    parser.setSecurityManager(&security);
    parser.setErrorHandler(&errors);
    // The source does not copy the buffer, so `bytes` must stay unchanged until the parse is over.
    // The last argument is just a label for the input.
    MemBufInputSource source(reinterpret_cast<const XMLByte*>(bytes.data()), bytes.size(), "XML Parser");
    try {
        parser.parse(source);
    } catch (const LayoutRefused& refused) {
        // A fatal error the handler has already recorded describes the cause better, so it is not
        // overwritten. The catch-all below follows the same rule.
        if (!errors.failed) {
            errors.failed = true;
            errors.line = refused.line;
            errors.message = refused.reason;
        }
    } catch (...) {
        if (!errors.failed) {
            errors.failed = true;
            errors.message = "the parser gave up";
        }
    }
    if (errors.failed) {
        if (g_engine) g_engine->Warning("Layout %s, line %d: %s\n", m_path.c_str(), errors.line, errors.message.c_str());
        return nullptr;
    }
    // The document stays with the parser, so the element pointers used below are valid until Load
    // returns.
    const DOMDocument* document = parser.getDocument();
    const DOMElement* root = document ? document->getDocumentElement() : nullptr;
    if (!root) {
        if (g_engine) g_engine->Warning("Layout %s has no root element\n", m_path.c_str());
        return nullptr;
    }
    UI* last = nullptr;
    bool failed = false;
    // Document order matters: a Script above a Window has run before that window's own Lua
    // statement is executed.
    for (const DOMElement* child : ChildElements(root)) {
        const std::string kind = NameOf(child);
        if (kind == "Script") {
            std::string file;
            if (!Attribute(child, "file", kTextureBound, file)) {
                Fail(child, "a Script element needs a \"file\" attribute");
                // A bad Script ends the load here, so windows further down are not built. A failed
                // Window does not stop the loop.
                failed = true;
                break;
            }
            if (g_script) g_script->DoFile(file.c_str());
        } else if (kind == "Window") {
            std::unique_ptr<UI> window = BuildWindow(child, nullptr);
            // The manager holds a plain pointer to the window being built. It is cleared before
            // ownership moves on to `adopt`.
            m_manager.SetLoadingWindow(nullptr);
            if (window) last = adopt(std::move(window));
            else failed = true;
        }
    }
    // With three windows of which the second fails, the first and third are adopted and the result
    // is still null.
    return failed ? nullptr : last;
}

// A leading "$" stands for the parent's name: "$Ok" inside "Login" becomes "LoginOk". A top-level
// window has no parent, so "$" is refused there.
bool LayoutLoader::ReadName(const DOMElement* element, UI* parent, std::string& name) {
    if (!Attribute(element, "name", kNameBound, name) || name.empty()) return false;
    if (name[0] == '$') {
        if (!parent) return false;
        name = std::string(parent->GetName()) + name.substr(1);
    }
    return true;
}

// Works in two stages. Up to the Rect it gathers scripts into `init`; the Rect creates the window,
// and the children after it are built into it. Failures in the first stage give null, while a
// child that fails later is left out and the window stays.
std::unique_ptr<UI> LayoutLoader::BuildWindow(const DOMElement* element, UI* parent) {
    WidgetInit init;
    init.parent = parent;
    if (!ReadName(element, parent, init.name)) {
        Fail(element, parent ? "a window needs a \"name\"" : "a top-level window needs a \"name\" without \"$\"");
        return nullptr;
    }
    std::string texture;
    if (!Attribute(element, "texture", kTextureBound, texture)) {
        Fail(element, "window " + init.name + " needs a \"texture\" (\"NULL\" for none)");
        return nullptr;
    }
    // The texture is the one attribute handed on to the window, unlike BuildWidget, which keeps
    // them all.
    init.attributes["texture"] = texture;
    std::unique_ptr<uiWindow> window;
    for (const DOMElement* child : ChildElements(element)) {
        const std::string kind = NameOf(child);
        if (!window) {
            if (kind == "OnShow" || kind == "OnHide" || kind == "OnESC") {
                // Scripts have to stand before the Rect, because Init receives them when the
                // window is made. After the Rect these elements are ignored, as is a second Rect.
                init.scripts[kind] = ScriptText(child, 127);
            } else if (kind == "Rect") {
                ReadRect(child, init);
                window = std::make_unique<uiWindow>(init.name, parent);
                if (!window->Init(init)) {
                    Fail(child, "the background of window " + init.name + " does not load: " + texture);
                    return nullptr;
                }
                // The record serves later layout passes; the rectangle is the position already
                // worked out from it by ReadRect.
                window->SetLayout(init.layout);
                window->SetRect(init.rect);
                // Until the build ends this function alone owns the window, so the manager is told
                // of it before the Lua statement runs and before the children's anchors look up
                // widgets by name.
                m_manager.SetLoadingWindow(window.get());
                RunStatement("Window", init.name);
            } else if (kind == "Window" || FindKind(kind)) {
                // A child needs the window as its parent and its rectangle as reference, and
                // neither exists yet. Unknown elements in this place are skipped.
                Fail(child, "widget " + kind + " comes before the Rect of window " + init.name);
                return nullptr;
            }
            continue;
        }
        if (kind == "Window") {
            std::unique_ptr<UI> nested = BuildWindow(child, window.get());
            // The nested build has pointed the manager at the inner window, so it is set back
            // before further children of this one are read.
            m_manager.SetLoadingWindow(window.get());
            // release() passes ownership to the parent. A nested window that failed has been
            // logged and is simply missing, while a failed top-level window makes Load return
            // null.
            if (nested) window->AddChild(nested.release());
        } else if (FindKind(kind)) {
            if (std::unique_ptr<UI> widget = BuildWidget(child, window.get())) window->AddChild(widget.release());
        }
    }
    if (!window) {
        Fail(element, "window " + init.name + " has no Rect");
        return nullptr;
    }
    return window;
}

// Gathers everything about the widget into `init` first, then creates it, then adds the tooltip
// and the Lua object. Null means the widget is left out, with the window around it still loading.
std::unique_ptr<UI> LayoutLoader::BuildWidget(const DOMElement* element, UI* parent) {
    const std::string kind = NameOf(element);
    const KindInfo* info = FindKind(kind);
    WidgetInit init;
    init.parent = parent;
    if (!info || !ReadName(element, parent, init.name)) {
        Fail(element, kind + " without a usable \"name\" is left out");
        return nullptr;
    }
    // Every attribute is kept for the widget; the required ones must be there and within their bounds.
    if (const DOMNamedNodeMap* attributes = element->getAttributes()) {
        for (XMLSize_t i = 0; i < attributes->getLength(); ++i) {
            const DOMNode* a = attributes->item(i);
            std::string value = ToText(a->getNodeValue());
            if (value.size() > kAnyBound) {
                Fail(element, kind + " " + init.name + ": attribute " + NameOf(a) + " is too long");
                return nullptr;
            }
            init.attributes[NameOf(a)] = value;
        }
    }
    for (const char* key : info->required) {
        const char* value = init.Attribute(key);
        // A Text may have 511 characters and a CheckButton 127, while texture names and the other
        // required attributes get 259.
        const size_t bound = std::strcmp(key, "text") == 0 ? info->textBound : kTextureBound;
        if (!value || std::strlen(value) > bound) {
            Fail(element, kind + " " + init.name + " needs \"" + key + "\"");
            return nullptr;
        }
    }
    // Catches the kinds whose text is optional: a Button with 128 characters is refused here,
    // since the loop above looked at its textures alone.
    if (const char* text = init.Attribute("text"); text && info->textBound && std::strlen(text) > info->textBound) {
        Fail(element, kind + " " + init.name + ": \"text\" is too long");
        return nullptr;
    }
    std::unique_ptr<UI> widget;
    // Set aside because a tip needs the finished widget as its owner.
    const DOMElement* toolTip = nullptr;
    for (const DOMElement* child : ChildElements(element)) {
        const std::string name = NameOf(child);
        if (name == "ToolTip" && TakesToolTip(kind)) {
            toolTip = child;
            // Rect, Color, Font and scripts therefore have to stand before the ToolTip; whatever
            // follows it is not read.
            break; // the widget is made from what was read so far
        }
        if (name == "Rect") ReadRect(child, init);
        else if (name == "Color") ReadColor(child, init);
        else if (name == "Font") {
            init.font = FontSize(child);
        } else if (name == "OnClick") init.scripts[name] = ScriptText(child, 255);
        else if (name == "OnEnter" || name == "OnMouseMove" || name == "OnShow" || name == "OnDbClick")
            init.scripts[name] = ScriptText(child, 127);
    }
    widget = CreateWidget(kind, init, element);
    if (!widget) return nullptr;
    if (toolTip) AttachToolTip(widget.get(), toolTip);
    // A kind without a Lua class, here Minimap, exists on the C++ side alone.
    if (info->luaClass) RunStatement(info->luaClass, init.name);
    return widget;
}

std::unique_ptr<UI> LayoutLoader::CreateWidget(const std::string& kind, WidgetInit& init, const DOMElement* element) {
    // Null when the attribute is absent, which for buttons and progress bars means no caption at
    // all; an empty text still makes one.
    const char* text = init.Attribute("text");
    // A widget of class T initialised from what was read; null (and the reason logged) when a texture fails.
    auto made = [&]<class T>(T*) -> std::unique_ptr<T> {
        auto widget = std::make_unique<T>(init.name, init.parent);
        if (widget->Init(init)) return widget;
        Fail(element, kind + " " + init.name + ": a texture does not load");
        return nullptr;
    };
    // Returns a bare pointer that the caller must hand to AddChild. The label is named after its
    // owner: "LoginOk" gets "LoginOkText".
    auto caption = [&](UI* owner) { return new uiText(init.name + "Text", owner, text ? text : "", init.ColorAt(0), init.font); };
    // Buttons and progress bars centre their caption, when they have one.
    auto withCentredCaption = [&](std::unique_ptr<UI> widget) -> std::unique_ptr<UI> {
        if (widget && text) {
            uiText* c = caption(widget.get());
            widget->AddChild(c);
            // The label now belongs to the widget, so `c` stays usable here after AddChild.
            c->CentreIn(init.rect);
        }
        return widget;
    };
    if (kind == "Text") {
        // A text has no texture to load, so it skips `made` and its Init, and gets its layout and
        // rectangle here.
        auto w = std::make_unique<uiText>(init.name, init.parent, text ? text : "", init.ColorAt(0), init.font);
        w->SetLayout(init.layout);
        w->SetRect(init.rect);
        // An extension of the format: wrap="1" breaks the text into lines within its rectangle.
        if (const char* wrap = init.Attribute("wrap")) w->SetWrap(std::strcmp(wrap, "1") == 0);
        // ellipsize="1": a one-line text that would run past its rectangle ends in "...".
        if (const char* ellipsize = init.Attribute("ellipsize")) w->SetEllipsize(std::strcmp(ellipsize, "1") == 0);
        // The first anchor alone decides, which is why ReadAnchor must keep them in document
        // order.
        if (!init.layout.anchors.empty() && (init.layout.anchors.front().point & AnchorCenter)) w->CentreIn(init.rect);
        return w;
    }
    if (kind == "CheckButton") {
        // The null pointer is there to tell `made` which class to build and is not used otherwise.
        // The result keeps its own type, so PlaceFrom can be called below.
        auto w = made(static_cast<uiCheckButton*>(nullptr));
        if (w) {
            w->AddChild(caption(w.get()));
            w->PlaceFrom(init.rect);
        }
        return w;
    }
    if (kind == "Button") return withCentredCaption(made(static_cast<uiButton*>(nullptr)));
    if (kind == "Progress") return withCentredCaption(made(static_cast<uiProgress*>(nullptr)));
    if (kind == "Picture") return made(static_cast<uiPicture*>(nullptr));
    if (kind == "EditBox") return made(static_cast<uiEditBox*>(nullptr));
    if (kind == "ComboBox") return made(static_cast<uiComboBox*>(nullptr));
    if (kind == "Slider") return made(static_cast<uiSlider*>(nullptr));
    if (kind == "List") return made(static_cast<uiList*>(nullptr));
    if (kind == "Minimap") return made(static_cast<uiMinimap*>(nullptr));
    // A kind listed in kKinds but without a branch above ends here, and BuildWidget then drops the
    // widget with no warning.
    return nullptr;
}

// A tip that fails is logged and dropped, and its owner stays in use without one. "$" in its name
// stands for the owner's name.
void LayoutLoader::AttachToolTip(UI* owner, const DOMElement* element) {
    WidgetInit init;
    init.parent = owner;
    std::string text, texture;
    if (!ReadName(element, owner, init.name) || !Attribute(element, "texture", kTextureBound, texture) ||
        !Attribute(element, "text", 127, text)) {
        Fail(element, "a ToolTip needs \"name\", \"texture\" and \"text\"");
        return;
    }
    init.attributes["texture"] = texture;
    for (const DOMElement* child : ChildElements(element)) {
        const std::string name = NameOf(child);
        if (name == "Color") ReadColor(child, init);
        else if (name == "Font") {
            init.font = FontSize(child);
        }
    }
    // Held by a unique_ptr until the end, so the early return below frees it.
    auto tip = std::make_unique<uiToolTip>(init.name, owner);
    if (!tip->Init(init)) {
        Fail(element, "the texture of tooltip " + init.name + " does not load");
        return;
    }
    // A tip is a small panel: without a colour of its own its label is the panels' light text.
    constexpr Color kPanelText{0.95f, 0.96f, 0.97f, 1};
    auto* label = new uiText(init.name + "Text", tip.get(), text, init.colors.empty() ? kPanelText : init.ColorAt(0), init.font);
    tip->AddChild(label);
    float w = 0, h = 0;
    // Measured with the same text and font as the label, so the tip is sized to what it shows.
    MeasureUIText(text.c_str(), init.font, w, h);
    tip->SetTextSize(w, h);
    // The tip goes to the owner through SetToolTip and not AddChild; from here on the owner has
    // it.
    owner->SetToolTip(tip.release());
}

// Components that are missing stay 1, so r="0.5" alone gives (0.5, 1, 1, 1). Colours are appended
// in document order, and ColorAt(0) is the first of them.
void LayoutLoader::ReadColor(const DOMElement* element, WidgetInit& init) {
    Color c{1, 1, 1, 1};
    FloatAttribute(element, "r", c.r);
    FloatAttribute(element, "g", c.g);
    FloatAttribute(element, "b", c.b);
    FloatAttribute(element, "a", c.a);
    init.colors.push_back(c);
}

// Produces two results in one walk: the layout record with absolute and relative values apart, and
// the rectangle they give for the parent's present size.
void LayoutLoader::ReadRect(const DOMElement* rect, WidgetInit& init) {
    const UIRect reference = ReferenceRect(init.parent);
    init.rect = {};
    float w = 0, h = 0;
    // Size has to come before Anchors, because w and h are used as soon as the anchors are read
    // and are still 0 until then.
    for (const DOMElement* part : ChildElements(rect)) {
        const std::string partName = NameOf(part);
        if (partName == "Size") {
            for (const DOMElement* dim : ChildElements(part)) {
                const std::string dimName = NameOf(dim);
                float x = 0, y = 0;
                if (dimName == "RelDimension") {
                    // The share goes into the record and the resulting size into w: x="0.5" in a
                    // parent 800 wide gives relWidth 0.5 and w = 400.
                    if (FloatAttribute(dim, "x", x)) init.layout.relWidth = x, w = x * Width(reference);
                    if (FloatAttribute(dim, "y", y)) init.layout.relHeight = y, h = y * Height(reference);
                } else if (dimName == "AbsDimension") {
                    if (FloatAttribute(dim, "x", x)) w = x;
                    if (FloatAttribute(dim, "y", y)) h = y;
                    init.layout.absWidth = w;
                    init.layout.absHeight = h;
                }
            }
        } else if (partName == "Anchors") {
            int32_t flags = 0;
            for (const DOMElement* anchor : ChildElements(part))
                if (NameOf(anchor) == "Anchor") flags |= ReadAnchor(anchor, init, w, h);
            UIRect& r = init.rect;
            // An edge no anchor fixed follows from the opposite one and the size. TOPLEFT at (10,
            // 20) with a size of 100 x 30 gives right 110 and bottom 50. When both opposite edges
            // are fixed, the size does not count on that axis. After CENTER alone these lines give
            // the centred rectangle again.
            if (!(flags & AnchorTop)) r.top = r.bottom - h;
            if (!(flags & AnchorBottom)) r.bottom = r.top + h;
            if (!(flags & AnchorLeft)) r.left = r.right - w;
            if (!(flags & AnchorRight)) r.right = r.left + w;
        }
    }
}

// Finds the reference point, puts the edges named by "point" on it, then applies the offsets.
// Returns the flags of those edges for ReadRect. An anchor without a usable "point" attribute
// returns 0 and is not recorded.
int32_t LayoutLoader::ReadAnchor(const DOMElement* anchor, WidgetInit& init, float w, float h) {
    std::string pointName, relativePoint, relativeTo;
    if (!Attribute(anchor, "point", kNumberBound, pointName)) return 0;
    AnchorRecord record;
    record.point = AnchorPointFlags(pointName.c_str(), false);
    const int32_t p = record.point;
    const UIRect parentRect = ReferenceRect(init.parent);
    UIRect& r = init.rect;
    float xRef = 0, yRef = 0;
    if (Attribute(anchor, "relativePoint", kNumberBound, relativePoint)) {
        // Here the reference is the parent or the screen, and relativeTo is not read. Point
        // TOPLEFT with relativePoint BOTTOMLEFT puts the widget's top on the parent's bottom edge,
        // with the left edges in line.
        record.relativePoint = AnchorPointFlags(relativePoint.c_str(), true);
        const int32_t rp = record.relativePoint;
        if (rp & AnchorLeft) xRef = parentRect.left;
        if (rp & AnchorRight) xRef = parentRect.right;
        if (rp & AnchorTop) yRef = parentRect.top;
        if (rp & AnchorBottom) yRef = parentRect.bottom;
    } else {
        UIRect ref = parentRect;
        if (Attribute(anchor, "relativeTo", kAnyBound, relativeTo)) {
            // The widget named must already be built, as its present rectangle is used at once. A
            // name that is not found leaves the screen as reference. The record keeps a plain
            // pointer and does not own the widget.
            record.relativeTo = m_manager.FindUI(relativeTo.c_str());
            ref = record.relativeTo ? record.relativeTo->GetRect() : ScreenArea();
        }
        if (p & AnchorLeft) xRef = ref.left;
        if (p & AnchorRight) xRef = ref.right;
        if (p & AnchorTop) yRef = ref.top;
        if (p & AnchorBottom) yRef = ref.bottom;
        // Sets all four edges from the size read so far, so CENTER needs the Size before it as
        // well.
        if (p & AnchorCenter) r = CentreIn(ref, w, h);
    }
    // Edges this point does not name keep what earlier anchors gave them, so TOPLEFT followed by
    // BOTTOMRIGHT stretches the widget between the two.
    if (p & AnchorTop) r.top = yRef;
    if (p & AnchorBottom) r.bottom = yRef;
    if (p & AnchorLeft) r.left = xRef;
    if (p & AnchorRight) r.right = xRef;
    float offX = 0, offY = 0;
    for (const DOMElement* offset : ChildElements(anchor)) {
        if (NameOf(offset) != "Offset") continue;
        for (const DOMElement* dim : ChildElements(offset)) {
            const std::string dimName = NameOf(dim);
            float x = 0, y = 0;
            FloatAttribute(dim, "x", x);
            FloatAttribute(dim, "y", y);
            if (dimName == "AbsDimension") {
                record.absOffsetX = offX = x;
                record.absOffsetY = offY = y;
            } else if (dimName == "RelDimension") {
                record.relOffsetX = x;
                record.relOffsetY = y;
                // The share is taken of the parent's size even when the anchor is tied to another
                // widget: x="0.1" in a parent 800 wide moves the edge by 80.
                offX = x * Width(parentRect);
                offY = y * Height(parentRect);
            }
        }
    }
    init.layout.anchors.push_back(record);
    // Just the edges this anchor has set are moved, so an edge from an earlier anchor is not
    // shifted again. A bottom edge placed at 600 with y="-10" ends at 590.
    if (p & AnchorTop) r.top += offY;
    if (p & AnchorBottom) r.bottom += offY;
    if (p & AnchorLeft) r.left += offX;
    if (p & AnchorRight) r.right += offX;
    // Opposite edges move together, so the centred widget keeps its size.
    if (p & AnchorCenter) {
        r.left += offX, r.right += offX;
        r.top += offY, r.bottom += offY;
    }
    return p;
}

// Creates a Lua global with the widget's name: kind "Button" and name "LoginOk" run LoginOk =
// Button:New{ name = "LoginOk" }. The name goes in unchanged, so it has to be a valid Lua
// identifier. Without a script system nothing happens.
void LayoutLoader::RunStatement(const char* kind, const std::string& name) {
    char statement[512];
    std::snprintf(statement, sizeof statement, "%s = %s:New{ name = \"%s\" }", name.c_str(), kind, name.c_str());
    if (g_script) g_script->DoString(statement);
}

} // namespace th
