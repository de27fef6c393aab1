#pragma once
// The level description as XML: the element form of the platform's XML object serialisation of
// SceneSerializeWrapper (one element per public field, named after it, in declaration order;
// lists hold one element per entry, named after the entry's type; a property's `value` names its
// value's type in xsi:type). Absent texts, vectors and lists are left out.
//
// Property values are int32_t ("xsd:int"), float ("xsd:float"), bool ("xsd:boolean"), uint8_t
// ("xsd:unsignedByte"), base::NullableString ("xsd:string"), base::Ptr<Mathv::Vec3> ("Vec3"),
// base::Ptr<Mathv::Vec4> ("Vec4"), SceneObjectId ("SceneObjectId"), std::vector<int32_t>
// ("ArrayOfInt") and SceneObjectTypes::EActivationRule ("EActivationRule", by name).

#include <string>

#include "base/Ptr.h"
#include "protocol/WorldScene.h"

namespace World {

// The document's text. A property value of another type throws base::InvalidOperation.
std::string SceneDescriptionToXml(const SceneSerializeWrapper& description);
// Writes the document to the file (made or replaced); false when the file cannot be written.
// Throws as SceneDescriptionToXml does, before the file is touched.
bool WriteSceneDescription(const SceneSerializeWrapper& description, const std::string& file);

// Reads a document of that form back; throws base::FormatError for a malformed document or an
// unknown value type.
base::Ptr<SceneSerializeWrapper> SceneDescriptionFromXml(const std::string& text);
// Throws base::FormatError also when the file cannot be read.
base::Ptr<SceneSerializeWrapper> ReadSceneDescription(const std::string& file);

}  // namespace World
