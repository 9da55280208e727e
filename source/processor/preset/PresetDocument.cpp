#include "processor/preset/PresetDocument.h"
#include "processor/preset/PresetFields.h"
#include "processor/preset/PresetMapping.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <set>
#include <string_view>
#include <vector>

namespace halvane
{
namespace
{
const juce::Identifier documentType { presetDocumentTypeName };

// The leading integer of a text as the framework's string conversions read it (whitespace, an
// optional sign, digits), but saturating instead of overflowing.
juce::int64 parseLeadingInteger (const juce::String& text) noexcept
{
    auto p = text.getCharPointer().findEndOfWhitespace();
    bool negative = false;

    if (*p == '-' || *p == '+')
    {
        negative = *p == '-';
        ++p;
    }

    constexpr auto limit = (juce::uint64) std::numeric_limits<juce::int64>::max() + 1u;
    juce::uint64 magnitude = 0;

    for (auto c = *p; c >= '0' && c <= '9'; c = *++p)
    {
        const auto digit = (juce::uint64) (c - '0');
        magnitude = magnitude > (limit - digit) / 10u ? limit : magnitude * 10u + digit;
    }

    if (negative)
        return magnitude >= limit ? std::numeric_limits<juce::int64>::min() : -(juce::int64) magnitude;

    return magnitude >= limit ? std::numeric_limits<juce::int64>::max() : (juce::int64) magnitude;
}

template <typename Int>
Int saturate (double value) noexcept
{
    if (value <= (double) std::numeric_limits<Int>::min())
        return std::numeric_limits<Int>::min();
    if (value >= (double) std::numeric_limits<Int>::max())
        return std::numeric_limits<Int>::max();

    return (Int) value;
}

template <typename Int>
Int saturate (juce::int64 value) noexcept
{
    return (Int) juce::jlimit ((juce::int64) std::numeric_limits<Int>::min(), (juce::int64) std::numeric_limits<Int>::max(), value);
}

// What the framework's reader and the value tree cost for a text, bounded before it is read. Ours are two
// levels deep with a few hundred attributes at most. Reading an element's attributes costs the square of
// their count (a list walked by index, then each name checked against those before it), and each new
// attribute name goes into the framework's global pool, a sorted array.
struct ReadingLimits
{
    int depth;
    juce::int64 attributeSquares;
    size_t distinctNames;
};

// Our attribute names are a few dozen bytes. A longer one is no name of ours: it is counted as a new name
// every time instead of being compared, so no name costs more than this to look up.
constexpr size_t longestComparedName = 128;

// The attribute name that ends just before an '=' at `equals`. The walk back stops at white space, a
// quote or `stop` (just after the tag's previous '=', or its start), so it never covers a byte twice.
std::string_view attributeNameBefore (const char* stop, const char* equals) noexcept
{
    auto* end = equals;
    while (end > stop && juce::CharacterFunctions::isWhitespace (end[-1]))
        --end;

    auto* start = end;
    while (start > stop && ! juce::CharacterFunctions::isWhitespace (start[-1]) && start[-1] != '"' && start[-1] != '\'')
        --start;

    return { start, (size_t) (end - start) };
}

// Whether XML text goes past the limits. Conservative: anything the parser could take for an element or an
// attribute counts as one, and only real closing tags count down. One pass, each byte visited a bounded
// number of times, and the counts checked as they grow: a hostile text is refused in linear time.
bool exceedsReadingLimits (const juce::String& text, const ReadingLimits& limits)
{
    const auto* p = text.toRawUTF8();
    int depth = 0;
    auto squares = limits.attributeSquares;
    // Ordered, so a lookup costs a bounded number of comparisons whatever the names are.
    std::set<std::string_view> names;
    size_t longNames = 0;

    auto skipPast = [&p] (const char* terminator)
    {
        const auto* found = std::strstr (p, terminator);
        p = found != nullptr ? found + std::strlen (terminator) : p + std::strlen (p);
    };

    while (*p != 0)
    {
        if (*p != '<')
        {
            ++p;
            continue;
        }

        if (std::strncmp (p, "<!--", 4) == 0)
        {
            p += 4;
            skipPast ("-->");
        }
        else if (std::strncmp (p, "<![CDATA[", 9) == 0)
        {
            p += 9;
            skipPast ("]]>");
        }
        else if (p[1] == '?')
        {
            p += 2;
            skipPast ("?>");
        }
        else if (p[1] == '/')
        {
            --depth;
            p += 2;
        }
        else
        {
            // An opening tag: find its end outside quoted attribute values.
            const auto* nameStop = ++p;
            char quote = 0;
            char previous = 0;
            juce::int64 attributes = 0;

            while (*p != 0 && (quote != 0 || *p != '>'))
            {
                if (quote != 0)
                {
                    quote = *p == quote ? 0 : quote;
                }
                else if (*p == '"' || *p == '\'')
                {
                    quote = *p;
                }
                else if (*p == '=')
                {
                    ++attributes;

                    if (attributes * attributes > squares)
                        return true;

                    const auto name = attributeNameBefore (nameStop, p);
                    nameStop = p + 1;

                    if (name.size() > longestComparedName)
                        ++longNames;
                    else
                        names.insert (name);

                    if (names.size() + longNames > limits.distinctNames)
                        return true;
                }

                previous = *p++;
            }

            if (*p == 0)
                return false; // unterminated: the parser rejects it

            ++p;
            squares -= attributes * attributes;

            if (previous != '/' && ++depth > limits.depth)
                return true;
        }
    }

    return false;
}

// Strict UTF-8: the framework's own check lets overlong forms and surrogates through, and its string
// functions then copy past the end of their buffers.
bool isWellFormedUtf8 (const unsigned char* p, size_t size) noexcept
{
    const auto* end = p + size;

    while (p < end)
    {
        const auto c = *p++;

        if (c < 0x80)
            continue;

        int extra = 0;
        unsigned char low = 0x80, high = 0xbf;

        if (c >= 0xc2 && c <= 0xdf)
            extra = 1;
        else if (c == 0xe0)
        {
            extra = 2;
            low = 0xa0;
        }
        else if (c == 0xed)
        {
            extra = 2;
            high = 0x9f;
        }
        else if (c >= 0xe1 && c <= 0xef)
            extra = 2;
        else if (c == 0xf0)
        {
            extra = 3;
            low = 0x90;
        }
        else if (c >= 0xf1 && c <= 0xf3)
            extra = 3;
        else if (c == 0xf4)
        {
            extra = 3;
            high = 0x8f;
        }
        else
            return false;

        if (end - p < extra || *p < low || *p > high)
            return false;

        for (++p; --extra > 0; ++p)
            if (*p < 0x80 || *p > 0xbf)
                return false;
    }

    return true;
}

// Whether a numeric character reference ("&#...;") is anything but well formed: the framework's parser
// steps past the end of the text after an unterminated hexadecimal one.
bool hasMalformedCharacterReference (const juce::String& text) noexcept
{
    for (const auto* p = std::strstr (text.toRawUTF8(), "&#"); p != nullptr; p = std::strstr (p + 2, "&#"))
    {
        const auto* q = p + 2;
        const auto hex = *q == 'x' || *q == 'X';
        q += hex ? 1 : 0;

        juce::uint32 code = 0;
        int digits = 0;

        for (;; ++q, ++digits)
        {
            const auto c = *q;
            const auto value = c >= '0' && c <= '9'          ? c - '0'
                               : hex && c >= 'a' && c <= 'f' ? c - 'a' + 10
                               : hex && c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                             : -1;

            if (value < 0 || digits >= 8)
                break;

            code = code * (hex ? 16u : 10u) + (juce::uint32) value;
        }

        if (*q != ';' || digits == 0 || code == 0 || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
            return true;
    }

    return false;
}

// Whether "<!DOCTYPE" appears anywhere, in any case. Only ASCII letters uppercase to its letters, so this
// reads the bytes alone, at a fraction of the cost of the framework's search.
bool mentionsDocumentType (const char* text) noexcept
{
    constexpr char upper[] = "!DOCTYPE";

    for (const auto* p = std::strchr (text, '<'); p != nullptr; p = std::strchr (p + 1, '<'))
    {
        size_t i = 0;

        for (; i < sizeof (upper) - 1; ++i)
        {
            const auto c = p[1 + i];
            if ((c >= 'a' && c <= 'z' ? (char) (c - 'a' + 'A') : c) != upper[i])
                break;
        }

        if (i == sizeof (upper) - 1)
            return true;
    }

    return false;
}

void removeTextElements (juce::XmlElement& element)
{
    element.deleteAllTextElements();

    for (auto* child : element.getChildIterator())
        removeTextElements (*child);
}

// An attribute given twice is malformed XML; the value tree would keep both and read the first while
// saving the last.
bool repeatsAnAttribute (const juce::XmlElement& element)
{
    std::vector<juce::String> names;
    names.reserve ((size_t) element.getNumAttributes());

    for (int i = 0; i < element.getNumAttributes(); ++i)
        names.push_back (element.getAttributeName (i));

    std::sort (names.begin(), names.end());

    if (std::adjacent_find (names.begin(), names.end()) != names.end())
        return true;

    for (const auto* child : element.getChildIterator())
        if (repeatsAnAttribute (*child))
            return true;

    return false;
}
} // namespace

//==============================================================================
float readFloatValue (const juce::var& value, float fallback)
{
    if (value.isVoid())
        return fallback;

    const auto number = (double) value;

    if (! std::isfinite (number))
        return fallback;

    constexpr auto largest = (double) std::numeric_limits<float>::max();
    return (float) juce::jlimit (-largest, largest, number);
}

int readIntValue (const juce::var& value, int fallback)
{
    if (value.isVoid())
        return fallback;

    if (value.isInt())
        return (int) value;

    if (value.isInt64())
        return saturate<int> ((juce::int64) value);

    if (value.isString())
    {
        const auto text = value.toString();
        return std::isfinite (text.getDoubleValue()) ? saturate<int> (parseLeadingInteger (text)) : fallback;
    }

    const auto number = (double) value;
    return std::isfinite (number) ? saturate<int> (number) : fallback;
}

bool readBoolValue (const juce::var& value, bool fallback)
{
    if (value.isVoid())
        return fallback;

    if (value.isString())
    {
        const auto text = value.toString().trim();

        if (! std::isfinite (text.getDoubleValue()))
            return fallback;

        return parseLeadingInteger (text) != 0 || text.equalsIgnoreCase ("true") || text.equalsIgnoreCase ("yes");
    }

    if (value.isDouble() && ! std::isfinite ((double) value))
        return fallback;

    return (bool) value;
}

juce::int64 readInt64Value (const juce::var& value, juce::int64 fallback)
{
    if (value.isVoid())
        return fallback;

    if (value.isInt() || value.isInt64() || value.isBool())
        return (juce::int64) value;

    if (value.isString())
        return parseLeadingInteger (value.toString());

    const auto number = (double) value;
    return std::isfinite (number) ? saturate<juce::int64> (number) : fallback;
}

std::unique_ptr<juce::XmlElement> parseBoundedXml (const juce::String& text)
{
    // Our documents are two levels deep and carry no DTD (whose entities could expand without bound).
    // A processing instruction anywhere but in front of the root would send the framework's parser into
    // an endless loop when text follows it inside an element.
    constexpr ReadingLimits limits { 16, 1 << 22, 4096 };
    const auto body = text.trimStart();
    const auto afterDeclaration = body.startsWith ("<?xml") ? body.fromFirstOccurrenceOf ("?>", false, false) : body;

    if (std::strstr (afterDeclaration.toRawUTF8(), "<?") != nullptr || mentionsDocumentType (text.toRawUTF8())
        || hasMalformedCharacterReference (text) || exceedsReadingLimits (text, limits))
        return {};

    auto xml = juce::parseXML (text);

    if (xml == nullptr || repeatsAnAttribute (*xml))
        return {};

    removeTextElements (*xml);
    return xml;
}

std::unique_ptr<juce::XmlElement> parseBoundedXml (const void* utf8, size_t sizeInBytes)
{
    const auto* text = static_cast<const char*> (utf8);
    const auto length = text != nullptr ? strnlen (text, sizeInBytes) : 0;

    if (length == 0 || length > (size_t) std::numeric_limits<int>::max()
        || ! isWellFormedUtf8 (reinterpret_cast<const unsigned char*> (text), length))
        return {};

    return parseBoundedXml (juce::String::fromUTF8 (text, (int) length));
}

std::unique_ptr<juce::XmlElement> readStateXml (const void* data, int sizeInBytes)
{
    // The framework's binary form: a magic number, the text length, then UTF-8 text.
    constexpr juce::uint32 magicXmlNumber = 0x21324356;

    if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != magicXmlNumber)
        return {};

    const auto declaredLength = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));

    if (declaredLength <= 0)
        return {};

    return parseBoundedXml (static_cast<const char*> (data) + 8, (size_t) juce::jmin (sizeInBytes - 8, declaredLength));
}

//==============================================================================
juce::ValueTree presetDataToValueTree (const PresetData& preset)
{
    juce::ValueTree tree (documentType);
    PresetData record (preset);

    for (const auto& field : presetFieldTable())
    {
        const juce::Identifier key (field.key);

        switch (fieldValueOf (field.kind))
        {
            case FieldValue::text: tree.setProperty (key, *field.textRef (record), nullptr); break;
            case FieldValue::seed: tree.setProperty (key, juce::String (*field.seedRef (record)), nullptr); break;
            case FieldValue::flag: tree.setProperty (key, *field.boolRef (record), nullptr); break;
            case FieldValue::integer: tree.setProperty (key, *field.intRef (record), nullptr); break;
            case FieldValue::number: tree.setProperty (key, (double) *field.floatRef (record), nullptr); break;
        }
    }

    return tree;
}

namespace
{
// One field from its stored value, or its default when the document lacks it (null).
void readPresetField (PresetData& r, const PresetField& field, const juce::var* value)
{
    switch (fieldValueOf (field.kind))
    {
        case FieldValue::text:
            if (value != nullptr)
                *field.textRef (r) = value->toString();
            else if (field.textRef (r) == &r.category)
                r.category = "User";
            break;

        case FieldValue::seed:
            if (value != nullptr)
                r.seed = readInt64Value (*value, r.seed);
            break;

        case FieldValue::flag:
            if (value != nullptr)
                *field.boolRef (r) = readBoolValue (*value, *field.boolRef (r));
            break;

        case FieldValue::integer:
        {
            auto& target = *field.intRef (r);

            if (value != nullptr)
                target = readIntValue (*value, target);

            if (field.clampOnRead || field.kind == FieldKind::matrixSource || field.kind == FieldKind::matrixTarget)
                target = juce::jlimit ((int) field.low, (int) field.high, target);
            break;
        }

        case FieldValue::number:
        {
            auto& number = *field.floatRef (r);

            if (field.kind == FieldKind::matrixAmount)
            {
                if (value != nullptr)
                    number = juce::jlimit (-1.0f, 1.0f, readFloatValue (*value, number));

                // The slot rule: only an active slot keeps an amount.
                const auto slot = (size_t) field.slot;
                if (! (r.matrixEnabled[slot] && r.matrixSource[slot] != 0 && r.matrixTarget[slot] != 0 && std::abs (number) > 0.0005f))
                    number = 0.0f;
            }
            else if (value != nullptr)
            {
                // A value that is not finite would poison the engine: the field keeps its default.
                number = readFloatValue (*value, number);
            }
            break;
        }
    }
}
} // namespace

PresetData valueTreeToPresetData (const juce::ValueTree& tree)
{
    PresetData r;

    auto find = [&tree] (const char* key) -> const juce::var*
    { return key != nullptr ? tree.getPropertyPointer (juce::Identifier (key)) : nullptr; };

    for (const auto& field : presetFieldTable())
    {
        const auto* value = find (field.key);

        if (value == nullptr)
            value = find (field.legacyKey);

        readPresetField (r, field, value);
    }

    // Older documents stored the inverse switch: a bypassed filter is a disabled filter.
    if (find ("filter1Enabled") == nullptr)
        if (const auto* bypass = find ("filterBypass"))
            r.filter1Enabled = ! readBoolValue (*bypass, ! r.filter1Enabled);

    if (r.category == "Arps & Sequences")
        r.category = "Motion";
    else if (r.category == "Choirs & Vocals")
        r.category = "Formants";

    return r;
}
} // namespace halvane
