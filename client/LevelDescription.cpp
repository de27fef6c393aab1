/*
 * Turns a live scene into a plain description tree, writes that tree as XML and reads such XML
 * back into a tree. Scene::ToSerialize gives the scene's objects new ids and then collects an
 * entry from each. Document and its helpers turn the tree into XML, and SceneDescriptionFromXml
 * rebuilds it through ObjectOf and ValueOf. Writer and reader agree on element and xsi:type names
 * by hand, so a type added to Value also needs its branch in ValueOf. Reading ends with the tree
 * and changes no scene object.
 */
#include "client/LevelDescription.h"

#include <pugixml.hpp>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "base/Format.h"
#include "client/Scene.h"
#include "client/SceneObjectWrapper.h"
#include "client/SceneRules.h"
#include "client/UniqueId.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "protocol/WorldObjects.h"

namespace World {

// The scene and its objects.

base::Ptr<SceneSerializeWrapper> Scene::ToSerialize() {
  // The null result is a valid answer that Save passes on, and it comes before any object is
  // renumbered.
  if (m_rules.empty()) return nullptr;
  // The flag is true here; the same list serves both passes below, so the entries keep the order
  // in which ids were given out.
  const std::vector<engine::Ref<SceneObjectWrapper>> objects =
      GetComponentsInChildren<SceneObjectWrapper>(true);
  // The renumbering must be finished for the whole list before the first entry is taken. Entries
  // quote the ids of parents, brothers and objects named in properties, and one taken too early
  // could quote a number that is about to change.
  for (const engine::Ref<SceneObjectWrapper>& obj : objects) obj->RebuildId();

  auto description = base::New<SceneSerializeWrapper>();
  description->name = Name();
  description->rulesObjectIds = MMO::Common::NewList<int32_t>();
  // A null rules reference keeps its place in the list as -1.
  for (const engine::Ref<SceneRules>& rules : m_rules)
    description->rulesObjectIds->push_back(rules ? rules->Id() : -1);
  description->objects = MMO::Common::NewList<base::Ptr<SceneObjectSerializeWrapper>>();
  for (const engine::Ref<SceneObjectWrapper>& obj : objects)
    description->objects->push_back(obj->ToSerialize());
  return description;
}

// Replaces the object's UniqueId with a new one numbered from the shared counter, and notes the
// game rules that the object stands under. The old components go first, so the object does not end
// up with two.
void SceneObjectWrapper::RebuildId() {
  for (const engine::Ref<UniqueId>& old : GetComponents<UniqueId>()) engine::DestroyImmediate(old);
  engine::Ref<UniqueId> uid = gameObject().AddComponent<UniqueId>();
  // Incremented before use: with the counter at 41, this object gets 42 and the counter stays at
  // 42.
  uid->id = ++UniqueId::s_oldId;
  uid->rulesId = MMO::Common::EGameRules::UNDEFINED;
  // The walk starts at the parent, so a SceneRules on the object itself does not count. The
  // nearest ancestor that has one wins; with none up to the root, the value stays UNDEFINED.
  for (engine::Transform* t = transform().parentRaw(); t; t = t->parentRaw()) {
    if (engine::Ref<SceneRules> rules = t->gameObject().GetComponent<SceneRules>()) {
      uid->rulesId = rules->GameRules();
      break;
    }
  }
  // The old number is dropped first, then Id() is called for its effect alone, as its result is
  // not used.
  m_id = -1;
  Id();
}

namespace {

// A property value as the description holds it: empty values and scene objects become ids.
std::any DescribedValue(std::any value) {
  // An empty std::any also stands for a field whose type has no toAny conversion, see ToSerialize.
  if (!value.has_value()) return SceneObjectId{-1};
  // The pointer form of any_cast yields null on a type mismatch instead of throwing, so these
  // tests can follow one another. A null string becomes SceneObjectId{-1}, while an empty but
  // non-null one stays a string.
  if (const auto* text = std::any_cast<base::NullableString>(&value))
    return text->IsNull() ? std::any(SceneObjectId{-1}) : value;
  if (const auto* v3 = std::any_cast<base::Ptr<Mathv::Vec3>>(&value))
    return *v3 ? value : std::any(SceneObjectId{-1});
  if (const auto* v4 = std::any_cast<base::Ptr<Mathv::Vec4>>(&value))
    return *v4 ? value : std::any(SceneObjectId{-1});
  // A live reference cannot go into the file, so its id stands in: an object with id 7 gives
  // SceneObjectId{7}, a null reference SceneObjectId{-1}.
  if (const auto* so = std::any_cast<engine::Ref<SceneObjectWrapper>>(&value))
    return SceneObjectId{*so ? (*so)->Id() : -1};
  // Other types pass unchanged, even those the XML form does not know; these fail later, in Value.
  return value;
}

}  // namespace

// Builds the entry for this object from its accessors and from the fields marked with
// SynchPropertyAttribute, found through the type description. Run RebuildId on the objects
// concerned beforehand, as Scene::ToSerialize does, so that the ids quoted here are the new ones.
base::Ptr<SceneObjectSerializeWrapper> SceneObjectWrapper::ToSerialize() {
  auto entry = base::New<SceneObjectSerializeWrapper>();
  entry->id = Id();
  entry->type = Type();
  entry->rulesType = static_cast<int32_t>(RulesType());
  entry->pos = base::New<Mathv::Vec3>(Pos());
  entry->rot = base::New<Mathv::Vec3>(RotEuler());
  ISceneObject* parent = Parent();
  entry->parentId = parent ? parent->Id() : -1;
  entry->updatable = Updatable();
  entry->enabled = Enabled();
  entry->properties = MMO::Common::NewList<base::Ptr<SOPropertyWrapper>>();
  // The cast to void* gives the start of the complete object, whichever base `this` points to.
  // Member addresses are worked out from that start, so a plain conversion of `this` could read
  // the wrong memory.
  const void* self = dynamic_cast<const void*>(this);
  for (const base::Member& member : GetType().Members()) {
    if (!member.IsField() || !member.HasMarker<SynchPropertyAttribute>()) continue;
    auto property = base::New<SOPropertyWrapper>();
    property->name = std::string(member.name);
    const base::TypeDesc& type = member.Type();
    std::any value;
    // The const is cast away only to suit the signature of address(); the field is read, not
    // written.
    if (type.toAny) value = type.toAny(member.address(const_cast<void*>(self)));
    property->value = DescribedValue(std::move(value));
    entry->properties->push_back(property);
  }
  entry->brothers = MMO::Common::NewList<int32_t>();
  // Brothers are the other wrappers on the same game object; this one is left out by comparing
  // addresses.
  for (const engine::Ref<SceneObjectWrapper>& brother : GetComponents<SceneObjectWrapper>())
    if (brother.get() != this) entry->brothers->push_back(brother->Id());
  return entry;
}

// The XML form.

namespace {

constexpr const char* kXsi = "http://www.w3.org/2001/XMLSchema-instance";
constexpr const char* kXsd = "http://www.w3.org/2001/XMLSchema";

// NaN and the infinities get the spellings of XML Schema, which FloatValue looks for before it
// tries to parse a number.
std::string FloatText(float v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "INF" : "-INF";
  return base::ToText(v);
}

// An empty text still makes the element, so a reader can tell it from an absent one.
void Text(pugi::xml_node parent, const char* name, const std::string& text) {
  parent.append_child(name).text().set(text.c_str());
}

// Fills a node that the caller has made, which lets Value add a "w" after the three parts for a
// Vec4.
void Vector(pugi::xml_node node, const Mathv::Vec3& v) {
  Text(node, "x", FloatText(v.x));
  Text(node, "y", FloatText(v.y));
  Text(node, "z", FloatText(v.z));
}

// A null list writes nothing and an empty one writes an empty element, so IntListOf can restore
// the difference.
void IntList(pugi::xml_node parent, const char* name, const MMO::Common::NetList<int32_t>& list) {
  if (!list) return;
  pugi::xml_node node = parent.append_child(name);
  for (int32_t v : *list) Text(node, "int", base::ToText(v));
}

// Writes one property value, with its type name in xsi:type and its content in the form that
// ValueOf expects. any_cast matches the exact type, so a uint8_t does not fall into the int32_t
// branch and the order of the tests does not matter.
void Value(pugi::xml_node parent, const std::any& value) {
  pugi::xml_node node = parent.append_child("value");
  auto typed = [&](const char* type) { node.append_attribute("xsi:type").set_value(type); };
  if (const auto* i = std::any_cast<int32_t>(&value)) {
    typed("xsd:int");
    node.text().set(base::ToText(*i).c_str());
  } else if (const auto* f = std::any_cast<float>(&value)) {
    typed("xsd:float");
    node.text().set(FloatText(*f).c_str());
  } else if (const auto* b = std::any_cast<bool>(&value)) {
    typed("xsd:boolean");
    node.text().set(*b ? "true" : "false");
  } else if (const auto* u = std::any_cast<uint8_t>(&value)) {
    typed("xsd:unsignedByte");
    // Widened so that the byte is written as a number: 65 goes out as "65" and not as a character.
    node.text().set(base::ToText(static_cast<int32_t>(*u)).c_str());
  } else if (const auto* s = std::any_cast<base::NullableString>(&value)) {
    typed("xsd:string");
    node.text().set(s->Value().c_str());
  } else if (const auto* v3 = std::any_cast<base::Ptr<Mathv::Vec3>>(&value)) {
    typed("Vec3");
    // The pointer must not be null here. DescribedValue has already replaced null vectors with
    // ids; a description built by hand has to keep to the same rule, for Vec4 as well.
    Vector(node, **v3);
  } else if (const auto* v4 = std::any_cast<base::Ptr<Mathv::Vec4>>(&value)) {
    typed("Vec4");
    Vector(node, Mathv::Vec3((*v4)->x, (*v4)->y, (*v4)->z));
    Text(node, "w", FloatText((*v4)->w));
  } else if (const auto* id = std::any_cast<SceneObjectId>(&value)) {
    typed("SceneObjectId");
    Text(node, "id", base::ToText(id->id));
  } else if (const auto* list = std::any_cast<std::vector<int32_t>>(&value)) {
    typed("ArrayOfInt");
    for (int32_t v : *list) Text(node, "int", base::ToText(v));
  } else if (const auto* rule = std::any_cast<SceneObjectTypes::EActivationRule>(&value)) {
    typed("EActivationRule");
    node.text().set(base::EnumName(*rule).c_str());
  } else {
    // Thrown while the document is still being built in memory, so Write has not yet opened its
    // file.
    throw base::InvalidOperation("The level description cannot hold a value of type " +
                                 base::DemangledName(value.type()));
  }
}

void Object(pugi::xml_node parent, const SceneObjectSerializeWrapper& o) {
  pugi::xml_node node = parent.append_child("SceneObjectSerializeWrapper");
  Text(node, "id", base::ToText(o.id));
  if (o.type.HasValue()) Text(node, "type", o.type.Value());
  Text(node, "rulesType", base::ToText(o.rulesType));
  if (o.pos) Vector(node.append_child("pos"), *o.pos);
  if (o.rot) Vector(node.append_child("rot"), *o.rot);
  Text(node, "parentId", base::ToText(o.parentId));
  Text(node, "updatable", o.updatable ? "true" : "false");
  Text(node, "enabled", o.enabled ? "true" : "false");
  if (o.properties) {
    pugi::xml_node list = node.append_child("properties");
    for (const base::Ptr<SOPropertyWrapper>& p : *o.properties) {
      pugi::xml_node entry = list.append_child("SOPropertyWrapper");
      // A null entry is written as a nil element instead of being dropped, so the later entries
      // keep their positions.
      if (!p) {
        entry.append_attribute("xsi:nil").set_value("true");
        continue;
      }
      if (p->name.HasValue()) Text(entry, "name", p->name.Value());
      // An empty value leaves the element out, and ObjectOf then leaves the value empty too.
      if (p->value.has_value()) Value(entry, p->value);
    }
  }
  IntList(node, "brothers", o.brothers);
}

void Document(pugi::xml_document& doc, const SceneSerializeWrapper* d) {
  pugi::xml_node decl = doc.append_child(pugi::node_declaration);
  decl.append_attribute("version").set_value("1.0");
  decl.append_attribute("encoding").set_value("utf-8");
  pugi::xml_node root = doc.append_child("SceneSerializeWrapper");
  // The prefixes have to be declared on the root because xsi:nil, xsi:type and the xsd: names
  // further down use them.
  root.append_attribute("xmlns:xsi").set_value(kXsi);
  root.append_attribute("xmlns:xsd").set_value(kXsd);
  // The nil root still carries the declarations, and SceneDescriptionFromXml reads it back as a
  // null pointer.
  if (!d) {
    root.append_attribute("xsi:nil").set_value("true");
    return;
  }
  if (d->name.HasValue()) Text(root, "name", d->name.Value());
  IntList(root, "rulesObjectIds", d->rulesObjectIds);
  if (d->objects) {
    pugi::xml_node list = root.append_child("objects");
    for (const base::Ptr<SceneObjectSerializeWrapper>& o : *d->objects) {
      if (o)
        Object(list, *o);
      else
        list.append_child("SceneObjectSerializeWrapper").append_attribute("xsi:nil") = "true";
    }
  }
}

std::string Serialize(const SceneSerializeWrapper* d) {
  pugi::xml_document doc;
  Document(doc, d);
  std::ostringstream out;
  doc.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
  return out.str();
}

// The document is built whole before the file is opened, so a value it cannot hold leaves the
// file as it was.
bool Write(const SceneSerializeWrapper* d, const std::string& file) {
  pugi::xml_document doc;
  Document(doc, d);
  // save_file returns false when the file cannot be opened or written, and that becomes the result
  // of Save and WriteSceneDescription.
  return doc.save_file(file.c_str(), "  ", pugi::format_default, pugi::encoding_utf8);
}

// Reading.

[[noreturn]] void Malformed(const std::string& what) {
  // Being [[noreturn]], this may end functions such as BoolText and ValueOf without a return
  // statement after it.
  throw base::FormatError("Level description: " + what);
}

// For required elements: a missing one ends the reading with an error that names both parent and
// child. Optional elements are looked up with node.child directly.
pugi::xml_node Child(pugi::xml_node node, const char* name) {
  pugi::xml_node child = node.child(name);
  if (!child) Malformed(std::string("<") + node.name() + "> has no <" + name + ">");
  return child;
}

// pugixml does not resolve namespaces, so the attribute is found by its literal name, prefix
// included.
bool IsNil(pugi::xml_node node) {
  return std::string_view(node.attribute("xsi:nil").value()) == "true";
}

int32_t IntText(pugi::xml_node node) {
  const std::string text = node.text().get();
  char* end = nullptr;
  // strtoll sets errno on overflow but does not clear it on success, so an older error would
  // otherwise be taken for this one.
  errno = 0;
  const long long v = std::strtoll(text.c_str(), &end, 10);
  // The empty text needs its own test, since strtoll stops at once at its terminating zero and the
  // check on *end would pass. "12a" fails at the 'a', and "2147483648" fits a long long but
  // exceeds INT32_MAX.
  if (text.empty() || *end != '\0' || errno != 0 || v < INT32_MIN || v > INT32_MAX)
    Malformed("<" + std::string(node.name()) + "> is not an int: \"" + text + "\"");
  return static_cast<int32_t>(v);
}

float FloatValue(pugi::xml_node node) {
  const std::string text = node.text().get();
  if (text == "NaN") return std::nanf("");
  if (text == "INF") return INFINITY;
  if (text == "-INF") return -INFINITY;
  char* end = nullptr;
  const float v = std::strtof(text.c_str(), &end);
  // strtof also accepts spellings such as "inf" and "nan", and returns infinity for a number too
  // large, such as "1e50". Since the permitted special values have returned above, any infinity or
  // NaN here is an error.
  if (text.empty() || *end != '\0' || std::isinf(v) || std::isnan(v))
    Malformed("<" + std::string(node.name()) + "> is not a float: \"" + text + "\"");
  return v;
}

bool BoolText(pugi::xml_node node) {
  const std::string_view text = node.text().get();
  // Both spellings of xsd:boolean are accepted, though the writer produces just the words.
  if (text == "true" || text == "1") return true;
  if (text == "false" || text == "0") return false;
  Malformed("<" + std::string(node.name()) + "> is not a boolean: \"" + std::string(text) + "\"");
}

Mathv::Vec3 VectorOf(pugi::xml_node node) {
  return Mathv::Vec3(FloatValue(Child(node, "x")), FloatValue(Child(node, "y")),
                     FloatValue(Child(node, "z")));
}

// A missing or nil element gives a default string, while an element without content gives an empty
// text.
base::NullableString OptionalText(pugi::xml_node node, const char* name) {
  pugi::xml_node child = node.child(name);
  if (!child || IsNil(child)) return {};
  return std::string(child.text().get());
}

std::vector<int32_t> Ints(pugi::xml_node list) {
  std::vector<int32_t> out;
  for (pugi::xml_node entry : list.children()) {
    // Strict where the object and property lists are not: those pick children by name and pass
    // over others, but here a foreign element is an error.
    if (std::string_view(entry.name()) != "int")
      Malformed("an int list holds <" + std::string(entry.name()) + ">");
    out.push_back(IntText(entry));
  }
  return out;
}

MMO::Common::NetList<int32_t> IntListOf(pugi::xml_node node, const char* name) {
  pugi::xml_node list = node.child(name);
  if (!list) return nullptr;
  return base::New<std::vector<int32_t>>(Ints(list));
}

// Picks the parser by the xsi:type name. The static type of each returned value matters, because
// std::any remembers it and Value later matches it exactly.
std::any ValueOf(pugi::xml_node node) {
  const std::string_view type = node.attribute("xsi:type").value();
  if (type == "xsd:int") return IntText(node);
  if (type == "xsd:float") return FloatValue(node);
  if (type == "xsd:boolean") return BoolText(node);
  if (type == "xsd:unsignedByte") {
    const int32_t v = IntText(node);
    // Checked before the cast, which would otherwise turn 256 into 0.
    if (v < 0 || v > 255) Malformed("an unsignedByte out of range");
    return static_cast<uint8_t>(v);
  }
  if (type == "xsd:string") return base::NullableString(std::string(node.text().get()));
  if (type == "Vec3") return base::New<Mathv::Vec3>(VectorOf(node));
  if (type == "Vec4") {
    const Mathv::Vec3 v = VectorOf(node);
    return base::New<Mathv::Vec4>(v.x, v.y, v.z, FloatValue(Child(node, "w")));
  }
  if (type == "SceneObjectId") return SceneObjectId{IntText(Child(node, "id"))};
  if (type == "ArrayOfInt") return Ints(node);
  if (type == "EActivationRule") {
    SceneObjectTypes::EActivationRule rule{};
    if (!base::TryParseEnum(node.text().get(), rule))
      Malformed("an unknown EActivationRule \"" + std::string(node.text().get()) + "\"");
    return rule;
  }
  // A value without xsi:type also ends here, since pugixml returns an empty text for a missing
  // attribute.
  Malformed("a value of the unknown type \"" + std::string(type) + "\"");
}

// Elements are found by name, so their order in the file does not matter. Name, vectors and lists
// may be absent, but ids, rulesType and the two flags must be there.
base::Ptr<SceneObjectSerializeWrapper> ObjectOf(pugi::xml_node node) {
  if (IsNil(node)) return nullptr;
  auto o = base::New<SceneObjectSerializeWrapper>();
  o->id = IntText(Child(node, "id"));
  o->type = OptionalText(node, "type");
  o->rulesType = IntText(Child(node, "rulesType"));
  if (pugi::xml_node pos = node.child("pos")) o->pos = base::New<Mathv::Vec3>(VectorOf(pos));
  if (pugi::xml_node rot = node.child("rot")) o->rot = base::New<Mathv::Vec3>(VectorOf(rot));
  o->parentId = IntText(Child(node, "parentId"));
  o->updatable = BoolText(Child(node, "updatable"));
  o->enabled = BoolText(Child(node, "enabled"));
  if (pugi::xml_node list = node.child("properties")) {
    o->properties = MMO::Common::NewList<base::Ptr<SOPropertyWrapper>>();
    for (pugi::xml_node entry : list.children("SOPropertyWrapper")) {
      if (IsNil(entry)) {
        o->properties->push_back(nullptr);
        continue;
      }
      auto p = base::New<SOPropertyWrapper>();
      p->name = OptionalText(entry, "name");
      if (pugi::xml_node value = entry.child("value")) p->value = ValueOf(value);
      o->properties->push_back(p);
    }
  }
  o->brothers = IntListOf(node, "brothers");
  return o;
}

}  // namespace

std::string SceneDescriptionToXml(const SceneSerializeWrapper& description) {
  return Serialize(&description);
}

bool WriteSceneDescription(const SceneSerializeWrapper& description, const std::string& file) {
  return Write(&description, file);
}

// A scene without rule objects has no description: the document says so (a nil root).
bool Scene::Save(const std::string& strFileName) {
  // Taking the description renumbers the live objects, so a save changes the scene's ids as well
  // as the file.
  const base::Ptr<SceneSerializeWrapper> description = ToSerialize();
  return Write(description.get(), strFileName);
}

// A null result is not an error but the reading of a nil root, so callers have to allow for it.
base::Ptr<SceneSerializeWrapper> SceneDescriptionFromXml(const std::string& text) {
  pugi::xml_document doc;
  const pugi::xml_parse_result parsed = doc.load_string(text.c_str());
  if (!parsed) Malformed(std::string("not XML (") + parsed.description() + ")");
  pugi::xml_node root = doc.child("SceneSerializeWrapper");
  if (!root) Malformed("no <SceneSerializeWrapper> root");
  if (IsNil(root)) return nullptr;
  auto d = base::New<SceneSerializeWrapper>();
  d->name = OptionalText(root, "name");
  d->rulesObjectIds = IntListOf(root, "rulesObjectIds");
  if (pugi::xml_node list = root.child("objects")) {
    d->objects = MMO::Common::NewList<base::Ptr<SceneObjectSerializeWrapper>>();
    // Nil entries come back as null pointers in their old positions.
    for (pugi::xml_node entry : list.children("SceneObjectSerializeWrapper"))
      d->objects->push_back(ObjectOf(entry));
  }
  return d;
}

base::Ptr<SceneSerializeWrapper> ReadSceneDescription(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) Malformed("cannot read " + file);
  std::ostringstream text;
  // An empty file yields an empty text, which the parser refuses for want of a root element, so it
  // ends as a format error too.
  text << in.rdbuf();
  return SceneDescriptionFromXml(text.str());
}

}  // namespace World
