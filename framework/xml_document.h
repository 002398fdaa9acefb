// The program's own XML tree. Files are read with TinyXML and copied into
// reference-counted elements and attributes; they are written back by our
// own writer in a fixed, indented layout. Relative paths, for loading and
// for saving alike, count from the current directory (through the path
// resolver, so '\' separators and any letter case work).
#pragma once

#include <string>
#include <vector>

#include "framework/ref_counted.h"

namespace ROZOFramework {

class XMLDocument {
 public:
  class XMLAttribute : public RefCounted {
   public:
    XMLAttribute(const std::string& name, const std::string& value) : m_name(name), m_value(value) {}

    const std::string& GetName() const { return m_name; }
    void SetName(const std::string& name) { m_name = name; }
    const std::string& GetValue() const { return m_value; }
    void SetValue(const std::string& value) { m_value = value; }

    // name="value", the value escaped as the file holds it.
    std::string GetString() const;

   private:
    std::string m_name;
    std::string m_value;
  };

  class XMLElement : public RefCounted {
   public:
    using AttributeList = std::vector<CountedRef<XMLAttribute>>;
    using ElementList = std::vector<CountedRef<XMLElement>>;

    explicit XMLElement(const std::string& name) : m_name(name) {}

    const std::string& GetName() const { return m_name; }
    void SetName(const std::string& name) { m_name = name; }
    const std::string& GetText() const { return m_text; }
    void SetText(const std::string& text) { m_text = text; }

    // Appends, even when an attribute of that name exists already.
    void AddAttribute(const std::string& name, const std::string& value);
    // Appends the child; a null child is ignored.
    void AddElement(const CountedRef<XMLElement>& element);

    // The first attribute of exactly that name, or null.
    CountedRef<XMLAttribute> GetAttribute(const std::string& name) const;
    bool HasAttribute(const std::string& name) const;

    AttributeList& GetAttributesRef() { return m_attributes; }
    const AttributeList& GetAttributesRef() const { return m_attributes; }
    ElementList& GetElementsRef() { return m_elements; }
    const ElementList& GetElementsRef() const { return m_elements; }
    std::vector<XMLAttribute*> GetAttributes() const;
    std::vector<XMLElement*> GetElements() const;

    // The element and its children in the file's layout, every line starting
    // with indent, children four blanks further in; no line feed at the end.
    std::string GetString(const std::string& indent) const;

   private:
    std::string m_name;
    std::string m_text;
    AttributeList m_attributes;
    ElementList m_elements;
  };

  // A document whose root is a new, empty element of that name.
  explicit XMLDocument(const std::string& rootName);
  virtual ~XMLDocument() = default;

  // Elements nested deeper than this are not read: the tree is built (and
  // written back) recursively, and our files nest a few levels only.
  static constexpr int kMaxDepth = 256;

  // Reads the file and replaces the whole tree. On failure the tree stays
  // and GetErrorId tells why (2: the file could not be opened; 1: elements
  // nested deeper than kMaxDepth).
  bool Load(const std::string& path);
  // Load for a file whose text the program keeps in its code page,
  // Windows-1252, as the game writes it. A file in UTF-16 with its
  // byte-order mark (either order) has its characters brought into the code
  // page, and so has one that says it is UTF-8 (a byte-order mark, or a
  // declaration naming UTF-8 or no encoding) and is: each character the code
  // page cannot hold becomes the unassigned code 0x81, which costs no other
  // value. A file that says it is UTF-8 but is not has its bytes taken as
  // they stand, as for any other file, since an editor that added only the
  // mark or the declaration left the code page's bytes behind it.
  bool LoadInCodePage(const std::string& path);
  // Writes the tree as platform::ReplaceFile does (a temporary file of its
  // own beside path, synced and renamed over the old file, never through a
  // link), creating missing folders on the way, so neither a failed save
  // nor a power cut leaves a half-written file. False when the file could
  // not be written.
  bool Save(const std::string& path) const;
  // The character encoding that Save declares in a first line
  // (<?xml version="1.0" encoding="..."?>): the name of the one the bytes of
  // the tree are in. Empty (as made, and after any Load) writes no
  // declaration.
  void SetEncoding(const std::string& name) { m_encoding = name; }

  XMLElement* GetRootElement() const { return m_root.Get(); }
  CountedRef<XMLElement>& GetRootRef() { return m_root; }
  CountedRef<XMLElement> GetCountedRoot() const { return m_root; }

  // TinyXML's error number of the last Load; 0 after a successful one.
  int GetErrorId() const { return m_errorId; }

 private:
  // The parser reads the text as code-page bytes when told so, else as
  // what the file says it is.
  bool Read(const std::string& path, bool inCodePage);

  CountedRef<XMLElement> m_root;
  int m_errorId = 0;
  std::string m_encoding;
};

using XMLElement = XMLDocument::XMLElement;
using XMLAttribute = XMLDocument::XMLAttribute;

}  // namespace ROZOFramework
