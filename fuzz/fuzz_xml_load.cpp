// Fuzz target: loading untrusted bytes as an XML document, walking what was loaded, reading it
// as a settings document, and loading the saved text again (which must always succeed and give
// the same text).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "evolution/documents/KvGeneticDocumentXML.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Streams.h"
#include "platform/xml/XMLDoc.h"

using namespace kv;

namespace {

// Visits at most Limit nodes, depth first, without recursion.
void Walk(const TIntf<IXMLNode>& Root, size_t Limit) {
  std::vector<TIntf<IXMLNode>> stack{Root};
  for (size_t seen = 0; !stack.empty() && seen < Limit; ++seen) {
    TIntf<IXMLNode> n = std::move(stack.back());
    stack.pop_back();
    n->GetNodeName();
    n->GetText();  // may raise for elements with child elements
    TIntf<IXMLNodeList> attrs = n->GetAttributeNodes();
    for (Integer i = 0; i < attrs->GetCount(); ++i) attrs->GetNode(i)->GetNodeValue();
    TIntf<IXMLNodeList> kids = n->GetChildNodes();
    for (Integer i = kids->GetCount() - 1; i >= 0; --i) stack.push_back(kids->GetNode(i));
  }
}

void ReadSettings(const TIntf<IXMLDocument>& Doc) {
  TIntf<IXMLGeneticDocumentType> d = GetGeneticDocument(Doc);
  auto tryRead = [](auto&& f) {
    try {
      f();
    } catch (const Exception&) {
    }
  };
  tryRead([&] { d->Get_DiversityLimit(); });
  tryRead([&] { d->Get_AvgFitness(); });
  tryRead([&] { d->Get_FitnessCutoff(); });
  tryRead([&] { d->Get_FitnessMethod(); });
  tryRead([&] { d->Get_Generation(); });
  tryRead([&] { d->Get_UseDiversityLimit(); });
  tryRead([&] { d->Get_GenerationLimit(); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  TIntf<IXMLDocument> doc = NewXMLDocument();
  try {
    TBytesStream stream(TBytes(Data, Data + Size));
    doc->LoadFromStream(&stream);
  } catch (const Exception&) {
    return 0;  // refused input: a readable error is the expected outcome
  }
  const String saved = doc->GetXML();
  try {
    Walk(doc->GetDocumentElement(), 4096);
  } catch (const Exception&) {
  }
  try {
    ReadSettings(doc);
  } catch (const Exception&) {
  }
  TIntf<IXMLDocument> again = NewXMLDocument();
  again->LoadFromXML(saved);  // a loaded document's text loads again: raising here is a finding
  if (again->GetXML() != saved) __builtin_trap();
  return 0;
}
