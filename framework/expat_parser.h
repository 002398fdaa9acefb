// A thin object face over the expat stream parser: the element and text
// events arrive as virtual operations, and the nesting depth of the open
// elements is kept. Expat is C code, so no exception may travel through it:
// a handler that throws stops the parse instead, and the caller learns of it
// from HandlerFailed.
#pragma once

#include <cstddef>
#include <string>

struct XML_ParserStruct;

namespace ROZOFramework {

class CExpatParser {
 public:
  CExpatParser();
  virtual ~CExpatParser();
  CExpatParser(const CExpatParser&) = delete;
  CExpatParser& operator=(const CExpatParser&) = delete;

  // Hands one chunk of the document to expat; the last chunk must say so.
  // False on a parse error, or when a handler failed and the parse stopped.
  bool Parse(const char* data, std::size_t length, bool isFinal);

  // True once a handler has thrown; no event is delivered after that.
  bool HandlerFailed() const { return m_handlerFailed; }
  // Expat's message for its current error code, and where it stands.
  std::string GetErrorText() const;
  unsigned long GetCurrentLine() const;

  // The number of elements open at the current event.
  int GetDepth() const { return m_depth; }

 protected:
  // attributes: name and value in turn, ended by a null.
  virtual void OnStartElement(const char* name, const char** attributes);
  virtual void OnEndElement(const char* name);
  // The text is not terminated; expat may split one text into many chunks.
  virtual void OnCharData(const char* text, int length);

 private:
  struct Callbacks;
  friend struct Callbacks;

  // Runs one event handler, turning any exception into a stopped parse.
  template <typename Handler>
  void Deliver(Handler&& handler);

  XML_ParserStruct* m_parser = nullptr;
  int m_depth = 0;
  bool m_handlerFailed = false;
};

}  // namespace ROZOFramework
