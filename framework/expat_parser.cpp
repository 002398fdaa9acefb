#include "framework/expat_parser.h"

#include <expat.h>

#include <climits>

namespace ROZOFramework {

// Expat calls plain C functions with our object as its user data.
struct CExpatParser::Callbacks {
  static CExpatParser* Self(void* userData) { return static_cast<CExpatParser*>(userData); }

  static void XMLCALL StartElement(void* userData, const XML_Char* name, const XML_Char** attributes) {
    CExpatParser* self = Self(userData);
    ++self->m_depth;
    self->Deliver([&] { self->OnStartElement(name, attributes); });
  }

  static void XMLCALL EndElement(void* userData, const XML_Char* name) {
    CExpatParser* self = Self(userData);
    self->Deliver([&] { self->OnEndElement(name); });
    --self->m_depth;
  }

  static void XMLCALL CharData(void* userData, const XML_Char* text, int length) {
    CExpatParser* self = Self(userData);
    self->Deliver([&] { self->OnCharData(text, length); });
  }
};

CExpatParser::CExpatParser() : m_parser(XML_ParserCreate(nullptr)) {
  if (!m_parser) return;
  XML_SetUserData(m_parser, this);
  XML_SetElementHandler(m_parser, &Callbacks::StartElement, &Callbacks::EndElement);
  XML_SetCharacterDataHandler(m_parser, &Callbacks::CharData);
}

CExpatParser::~CExpatParser() {
  if (m_parser) XML_ParserFree(m_parser);
}

template <typename Handler>
void CExpatParser::Deliver(Handler&& handler) {
  // Expat may still report a few events after being stopped; they are
  // dropped so a reader never sees anything after its own failure.
  if (m_handlerFailed) return;
  try {
    handler();
  } catch (...) {
    m_handlerFailed = true;
    XML_StopParser(m_parser, XML_FALSE);
  }
}

bool CExpatParser::Parse(const char* data, std::size_t length, bool isFinal) {
  if (!m_parser || m_handlerFailed) return false;
  // Expat takes an int length; a larger chunk would be cut short silently.
  if (length > static_cast<std::size_t>(INT_MAX)) return false;
  return XML_Parse(m_parser, data, static_cast<int>(length), isFinal ? 1 : 0) == XML_STATUS_OK;
}

std::string CExpatParser::GetErrorText() const {
  const XML_Error code = m_parser ? XML_GetErrorCode(m_parser) : XML_ERROR_NO_MEMORY;
  const XML_LChar* text = XML_ErrorString(code);
  return text ? text : "";
}

unsigned long CExpatParser::GetCurrentLine() const {
  return m_parser ? static_cast<unsigned long>(XML_GetCurrentLineNumber(m_parser)) : 0;
}

void CExpatParser::OnStartElement(const char*, const char**) {}
void CExpatParser::OnEndElement(const char*) {}
void CExpatParser::OnCharData(const char*, int) {}

}  // namespace ROZOFramework
