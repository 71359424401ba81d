// SPDX-License-Identifier: Zlib
// The XML reader of the Windows and web builds. Debian ships pugixml's header, which
// is the same for every system, but builds its library for Linux alone; the
// Windows and web builds link these definitions in its place, so the Tiled import
// is the same code on both and reads Tiled's JSON files (.tmj, .tsj) there.
// Every XML document fails to load, saying that this build reads none; no
// node is ever reached, so every node is empty.
#include <pugixml.hpp>

namespace pugi {

#ifdef __EMSCRIPTEN__
const char* const NoXmlReader =
    "this web build reads no XML (Debian has no XML library built for the web): save the map "
    "and its tilesets as JSON (.tmj, .tsj) instead";
#else
const char* const NoXmlReader =
    "this Windows build reads no XML (Debian has no XML library built for Windows): save the "
    "map and its tilesets as JSON (.tmj, .tsj) instead";
#endif

xml_parse_result::xml_parse_result()
    : status(status_internal_error), offset(0), encoding(encoding_auto) {}
xml_parse_result::operator bool() const {
  return status == status_ok;
}
const char* xml_parse_result::description() const {
  return NoXmlReader;
}

xml_node::xml_node() : _root(nullptr) {}
xml_node::xml_node(xml_node_struct* p) : _root(p) {}
static void unspecified_bool_xml_node(xml_node***) {}
xml_node::operator xml_node::unspecified_bool_type() const {
  return _root ? unspecified_bool_xml_node : nullptr;
}
bool xml_node::operator!() const {
  return !_root;
}
const char_t* xml_node::name() const {
  return "";
}
xml_text xml_node::text() const {
  return xml_text(nullptr);
}
xml_node xml_node::child(const char_t*) const {
  return xml_node();
}
xml_attribute xml_node::attribute(const char_t*) const {
  return xml_attribute();
}
xml_object_range<xml_node_iterator> xml_node::children() const {
  return xml_object_range<xml_node_iterator>(xml_node_iterator(), xml_node_iterator());
}
xml_object_range<xml_named_node_iterator> xml_node::children(const char_t*) const {
  return xml_object_range<xml_named_node_iterator>(xml_named_node_iterator(),
                                                   xml_named_node_iterator());
}

xml_document::xml_document() : _buffer(nullptr) {}
xml_document::~xml_document() {}
xml_parse_result xml_document::load_buffer(const void*, size_t, unsigned int, xml_encoding) {
  return xml_parse_result();
}

xml_attribute::xml_attribute() : _attr(nullptr) {}
static void unspecified_bool_xml_attribute(xml_attribute***) {}
xml_attribute::operator xml_attribute::unspecified_bool_type() const {
  return _attr ? unspecified_bool_xml_attribute : nullptr;
}
bool xml_attribute::operator!() const {
  return !_attr;
}
const char_t* xml_attribute::value() const {
  return "";
}
const char_t* xml_attribute::as_string(const char_t* def) const {
  return def;
}

xml_text::xml_text(xml_node_struct* root) : _root(root) {}
const char_t* xml_text::get() const {
  return "";
}

xml_node_iterator::xml_node_iterator() {}
xml_node_iterator& xml_node_iterator::operator++() {
  return *this;
}
xml_node& xml_node_iterator::operator*() const {
  return _wrap;
}
bool xml_node_iterator::operator!=(const xml_node_iterator&) const {
  return false;
}

xml_named_node_iterator::xml_named_node_iterator() : _name(nullptr) {}
xml_named_node_iterator& xml_named_node_iterator::operator++() {
  return *this;
}
xml_node& xml_named_node_iterator::operator*() const {
  return _wrap;
}
bool xml_named_node_iterator::operator!=(const xml_named_node_iterator&) const {
  return false;
}

} // namespace pugi
