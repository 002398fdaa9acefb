// The base of readers that take an XML file in once, as a stream of events,
// into a structure of their own (XMLDocument serves the case of a tree kept
// in memory). It gathers the text of the current element and reads whole
// files, reporting failures to the text log and to "Log.html".
#pragma once

#include <string>

#include "framework/expat_parser.h"

namespace ROZOFramework {

class XMLParser : public CExpatParser {
 public:
  XMLParser() = default;
  ~XMLParser() override = default;

  // Reads the file in chunks and feeds it to the parser; the events reach
  // the handlers while it runs. False when the file cannot be opened, is
  // not well-formed, or a handler threw. The parser keeps its state from
  // one call to the next.
  bool ParseFile(const std::string& path);

 protected:
  // Both start afresh with an empty text. A reader overrides them: it takes
  // the attributes in its start handler, and reads the text in its end
  // handler before calling the base.
  void OnStartElement(const char* name, const char** attributes) override;
  void OnEndElement(const char* name) override;
  // Appends the chunk unless it is only layout (see the .cpp).
  void OnCharData(const char* text, int length) override;

  // The text gathered for the current element, however long.
  const std::string& GetText() const { return m_textBuffer; }

 private:
  std::string m_textBuffer;
};

}  // namespace ROZOFramework
