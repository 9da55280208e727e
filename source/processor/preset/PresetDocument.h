#pragma once

// The preset document: a record to and from a value tree of type "HALVANE_STRELL_PRESET" (and so XML), and
// the careful readers for documents and host states that come from outside.

#include "processor/preset/PresetData.h"

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

namespace halvane
{
// The document root's type.
constexpr const char* presetDocumentTypeName = "HALVANE_STRELL_PRESET";

// The document of a record: name, category, seed (a decimal string) and one property per stored field.
juce::ValueTree presetDataToValueTree (const PresetData& preset);

// A record from a document, read leniently: an absent key keeps the field's default, older key names are
// still read, and only a few indexes and the matrix slots are clamped.
PresetData valueTreeToPresetData (const juce::ValueTree& tree);

// Readers for values of preset documents and host states, whatever kind the var holds. Numbers are
// parsed without trusting the text: a value that is not finite gives the fallback.
float readFloatValue (const juce::var& value, float fallback);
int readIntValue (const juce::var& value, int fallback);
bool readBoolValue (const juce::var& value, bool fallback);
juce::int64 readInt64Value (const juce::var& value, juce::int64 fallback);

// Parses XML text as the plug-in's own documents need it, refusing what would make the framework's
// parser misbehave: deep nesting (its recursion would exhaust the stack), a DTD (entities without
// bound), processing instructions after the declaration (an endless loop), malformed character
// references (a read past the end of the text) and repeated attributes. Text elements are dropped.
// Null when the text is no usable XML.
std::unique_ptr<juce::XmlElement> parseBoundedXml (const juce::String& text);

// The same for raw bytes (a file's content, say): text up to the first NUL, which must be well-formed
// UTF-8. Read files this way rather than through the framework's file parser, which also resolves
// external entities against other files.
std::unique_ptr<juce::XmlElement> parseBoundedXml (const void* utf8, size_t sizeInBytes);

// Reads the XML of a host state blob (the framework's binary wrapper of XML text). Null when the
// blob is not one, is truncated to nothing or holds text that is not well-formed UTF-8.
std::unique_ptr<juce::XmlElement> readStateXml (const void* data, int sizeInBytes);
} // namespace halvane
