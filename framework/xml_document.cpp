#include "framework/xml_document.h"

#include <tinyxml.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/system.h"
#include "platform/window.h"

namespace ROZOFramework {

namespace {

const char* const kIndentStep = "    ";
constexpr std::size_t kParserPadding = 8;
constexpr const char* kUtf8Mark = "\xEF\xBB\xBF";
constexpr const char* kUtf16LittleEndianMark = "\xFF\xFE";
constexpr const char* kUtf16BigEndianMark = "\xFE\xFF";
// What a character the code page cannot hold becomes in a converted file: a
// code the code page leaves unassigned. No player name holds it, so a name
// with such a character is still refused, never read as another player's
// name as dropping the character or keeping its UTF-8 bytes could make it.
// It is never markup, and the parser takes it inside element and attribute
// names, where '?' would make the whole file unreadable.
constexpr char kUnheld = '\x81';
constexpr const char* kBlanks = " \t\r\n";

// Values come from scripts and players; escaping keeps any of them from
// making the saved file unreadable, and from coming back changed: the
// reader turns every carriage return into a line feed, so it goes in as a
// character reference. TinyXML turns the references back. Nothing else is
// escaped: the checksums of files already saved count the other bytes as
// they are.
std::string Escape(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '\r':
        out += "&#13;";
        break;
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// Keeps the text of a leading text node, every attribute and every child
// element, in document order; comments and other nodes are dropped.
void CopyElement(const TiXmlElement& from, XMLElement& to) {
  const TiXmlNode* first = from.FirstChild();
  if (first && first->ToText()) to.SetText(first->Value());
  for (const TiXmlAttribute* a = from.FirstAttribute(); a; a = a->Next())
    to.AddAttribute(a->Name(), a->Value());
  for (const TiXmlElement* c = from.FirstChildElement(); c; c = c->NextSiblingElement()) {
    CountedRef<XMLElement> child(new XMLElement(c->Value()));
    CopyElement(*c, *child);
    to.AddElement(child);
  }
}

bool StartsAt(const std::string& text, std::size_t at, const char* prefix) {
  return text.compare(at, std::char_traits<char>::length(prefix), prefix) == 0;
}

// Whether the elements of the text nest deeper than limit, following the
// markup as the parser reads it: comments, CDATA sections, declarations and
// processing instructions hold no elements, and quoted attribute values may
// hold '>'. Unclosed elements count as nested.
bool NestsDeeperThan(const std::string& text, int limit) {
  int depth = 0;
  std::size_t at = text.find('<');
  while (at != std::string::npos) {
    const struct {
      const char* open;
      const char* close;
    } skipped[] = {{"<!--", "-->"}, {"<![CDATA[", "]]>"}, {"<?", "?>"}, {"<!", ">"}};
    std::size_t end = std::string::npos;
    bool tag = true;
    for (const auto& s : skipped) {
      if (!StartsAt(text, at, s.open)) continue;
      end = text.find(s.close, at);
      tag = false;
      break;
    }
    if (tag && StartsAt(text, at, "</")) {
      depth = depth > 0 ? depth - 1 : 0;
      end = text.find('>', at);
    } else if (tag) {
      char quote = 0;
      for (end = at + 1; end < text.size(); ++end) {
        const char c = text[end];
        if (quote) {
          if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
          quote = c;
        } else if (c == '>') {
          break;
        }
      }
      const bool empty = end < text.size() && text[end - 1] == '/';
      if (!empty && ++depth > limit) return true;
    }
    if (end >= text.size()) return false;
    at = text.find('<', end + 1);
  }
  return false;
}

// The whole file, from its start; false when it cannot be read.
bool ReadAll(std::FILE* file, std::string& text) {
  char chunk[4096];
  std::size_t length;
  while ((length = std::fread(chunk, 1, sizeof chunk, file)) > 0) text.append(chunk, length);
  return !std::ferror(file);
}

// The text as TinyXML reads a file: line ends made '\n', then zeros to end
// it. In a damaged file the parser's UTF-8 reading can step up to three
// bytes past the terminator, onto the zeros here instead of beyond the
// buffer.
std::string ParserInput(const std::string& text) {
  std::string out;
  out.reserve(text.size() + kParserPadding);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r') {
      out += text[i];
    } else {
      out += '\n';
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    }
  }
  out.append(kParserPadding, '\0');
  return out;
}

// Whether the text says it is UTF-8: a byte-order mark, or an XML
// declaration at its start naming UTF-8, or no encoding at all (which XML
// takes for UTF-8).
bool SaysUtf8(const std::string& text) {
  if (StartsAt(text, 0, kUtf8Mark)) return true;
  const std::size_t start = text.find_first_not_of(kBlanks);
  if (start == std::string::npos || !StartsAt(text, start, "<?xml") ||
      std::string(kBlanks).find(text[start + 5]) == std::string::npos)
    return false;
  const std::string declaration = text.substr(start, text.find("?>", start) - start);
  const std::size_t name = declaration.find("encoding");
  if (name == std::string::npos) return true;
  const std::size_t open = declaration.find_first_of("\"'", name);
  if (open == std::string::npos) return false;
  std::string encoding = declaration.substr(open + 1, declaration.find(declaration[open], open + 1) - open - 1);
  for (char& c : encoding) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return encoding == "utf-8" || encoding == "utf8";
}

void AppendInCodePage(std::uint32_t codePoint, std::string& out) {
  const int byte = platform::CodePointToCp1252(codePoint);
  out += byte < 0 ? kUnheld : static_cast<char>(byte);
}

// The UTF-16 text after its mark in the code page. A surrogate without its
// other half, or a last odd byte, is a character the code page cannot hold.
std::string Utf16InCodePage(const std::string& text, bool bigEndian) {
  const auto unit = [&](std::size_t at) {
    const auto first = static_cast<unsigned char>(text[at]), second = static_cast<unsigned char>(text[at + 1]);
    return bigEndian ? (std::uint32_t(first) << 8) | second : (std::uint32_t(second) << 8) | first;
  };
  const auto within = [](std::uint32_t unit, std::uint32_t from) { return unit >= from && unit < from + 0x400; };
  std::string out;
  std::size_t at = std::strlen(kUtf16LittleEndianMark);
  for (; at + 1 < text.size(); at += 2) {
    std::uint32_t codePoint = unit(at);
    if (within(codePoint, 0xD800) && at + 3 < text.size() && within(unit(at + 2), 0xDC00)) {
      codePoint = 0x10000 + ((codePoint - 0xD800) << 10) + (unit(at + 2) - 0xDC00);
      at += 2;
    }
    AppendInCodePage(codePoint, out);
  }
  if (at < text.size()) out += kUnheld;
  return out;
}

// The UTF-8 text in the code page; false when the text is not UTF-8.
bool Utf8InCodePage(const std::string& text, std::string& out) {
  for (std::size_t at = 0; at < text.size();) {
    std::uint32_t codePoint = 0;
    if (!platform::DecodeUtf8(text, at, codePoint)) return false;
    AppendInCodePage(codePoint, out);
  }
  return true;
}

// The text in the code page: see LoadInCodePage. Text that says it is
// UTF-8 but is not holds the code page's bytes behind a mark or a
// declaration alone.
std::string InCodePage(const std::string& text) {
  if (StartsAt(text, 0, kUtf16LittleEndianMark)) return Utf16InCodePage(text, false);
  if (StartsAt(text, 0, kUtf16BigEndianMark)) return Utf16InCodePage(text, true);
  if (!SaysUtf8(text)) return text;
  const std::string body = StartsAt(text, 0, kUtf8Mark) ? text.substr(std::strlen(kUtf8Mark)) : text;
  std::string converted;
  return Utf8InCodePage(body, converted) ? converted : body;
}

// Creates every folder above the file, one component after another;
// failures show when the file is opened.
void CreateFoldersFor(const std::string& nativePath) {
  for (std::string::size_type slash = nativePath.find('/', 1); slash != std::string::npos;
       slash = nativePath.find('/', slash + 1)) {
    platform::CreateFolder(nativePath.substr(0, slash));
  }
}

}  // namespace

// --- XMLAttribute ------------------------------------------------------------

std::string XMLAttribute::GetString() const { return m_name + "=\"" + Escape(m_value) + "\""; }

// --- XMLElement --------------------------------------------------------------

void XMLElement::AddAttribute(const std::string& name, const std::string& value) {
  m_attributes.push_back(CountedRef<XMLAttribute>(new XMLAttribute(name, value)));
}

void XMLElement::AddElement(const CountedRef<XMLElement>& element) {
  if (element) m_elements.push_back(element);
}

CountedRef<XMLAttribute> XMLElement::GetAttribute(const std::string& name) const {
  for (const CountedRef<XMLAttribute>& attribute : m_attributes) {
    if (attribute->GetName() == name) return attribute;
  }
  return nullptr;
}

bool XMLElement::HasAttribute(const std::string& name) const { return static_cast<bool>(GetAttribute(name)); }

std::vector<XMLAttribute*> XMLElement::GetAttributes() const {
  std::vector<XMLAttribute*> list;
  for (const CountedRef<XMLAttribute>& attribute : m_attributes) list.push_back(attribute.Get());
  return list;
}

std::vector<XMLElement*> XMLElement::GetElements() const {
  std::vector<XMLElement*> list;
  for (const CountedRef<XMLElement>& element : m_elements) list.push_back(element.Get());
  return list;
}

std::string XMLElement::GetString(const std::string& indent) const {
  std::string out = indent + "<" + m_name;
  for (const CountedRef<XMLAttribute>& attribute : m_attributes) out += " " + attribute->GetString();
  if (m_text.empty() && m_elements.empty()) return out + "/>";
  out += ">";
  out += m_text.empty() ? std::string("\n") : Escape(m_text);
  // A text is followed directly by the first child's indent.
  for (const CountedRef<XMLElement>& element : m_elements)
    out += element->GetString(indent + kIndentStep) + "\n";
  if (m_text.empty()) out += indent;
  return out + "</" + m_name + ">";
}

// --- XMLDocument -------------------------------------------------------------

XMLDocument::XMLDocument(const std::string& rootName) : m_root(new XMLElement(rootName)) {}

bool XMLDocument::Load(const std::string& path) { return Read(path, false); }

bool XMLDocument::LoadInCodePage(const std::string& path) { return Read(path, true); }

bool XMLDocument::Read(const std::string& path, bool inCodePage) {
  std::FILE* file = platform::OpenFile(path, "rb");
  if (!file) {
    m_errorId = TiXmlBase::TIXML_ERROR_OPENING_FILE;
    return false;
  }
  std::string text;
  const bool read = ReadAll(file, text);
  std::fclose(file);
  // Converted first: the markup of a UTF-16 file shows in the code page.
  if (inCodePage) text = InCodePage(text);
  // The parser reads elements recursively: a damaged or hostile file nested
  // thousands deep would overflow the stack, so it is refused first.
  if (!read || NestsDeeperThan(text, kMaxDepth)) {
    m_errorId = TiXmlBase::TIXML_ERROR;
    return false;
  }
  TiXmlDocument parsed;
  parsed.Parse(ParserInput(text).c_str(), nullptr, inCodePage ? TIXML_ENCODING_LEGACY : TIXML_DEFAULT_ENCODING);
  m_errorId = parsed.ErrorId();
  if (parsed.Error()) return false;

  const TiXmlElement* root = parsed.RootElement();
  if (!root) {
    // A declaration or comments alone parse, but hold no tree to take.
    m_errorId = TiXmlBase::TIXML_ERROR_DOCUMENT_EMPTY;
    return false;
  }
  CountedRef<XMLElement> copy(new XMLElement(root->Value()));
  CopyElement(*root, *copy);
  m_root = copy;
  m_encoding.clear();
  return true;
}

bool XMLDocument::Save(const std::string& path) const {
  if (path.empty() || !m_root) return false;
  const std::string target = platform::ResolvePath(path);
  CreateFoldersFor(target);
  const std::string tree = m_root->GetString(std::string());
  if (m_encoding.empty()) return platform::ReplaceFile(target, tree);
  const std::string declaration = "<?xml version=\"1.0\" encoding=\"" + m_encoding + "\"?>\n";
  return platform::ReplaceFile(target, {declaration, tree});
}

}  // namespace ROZOFramework
