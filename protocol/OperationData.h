#pragma once
// The bases of operation records and operation classes, and the handler bases that run one
// request/response exchange.
//
//   struct Cl2Rc_ChangeVehicle : BaseOperation {
//     struct Request : OperationData {
//       int32_t m_vehicleId = 0;
//       BASE_DERIVED_MEMBERS(Request, OperationData, m_vehicleId)
//     };
//     ...
//   };

#include <cstdint>
#include <span>
#include <vector>

#include "base/Failure.h"
#include "base/Ptr.h"
#include "base/Type.h"
#include "protocol/OperationInterfaces.h"
#include "protocol/TeskSerializer.h"

namespace MMO::Common {

// The base of every request and response record. One serializer per record type, made on
// first use under a lock and kept for the life of the process.
class OperationData : public base::Object {
 public:
  BASE_DERIVED_MEMBER_LIST(OperationData, base::Object)

  // The encoded body of this record, written as its actual type.
  std::vector<uint8_t> To() const;
  // Decodes a record of `type` from `data[offset..end]`. Throws base::DecodeError for a body
  // that does not decode, or that says the record is absent.
  static base::Ptr<OperationData> From(const base::TypeDesc& type, std::span<const uint8_t> data,
                                       int32_t offset);
  template <class T>
  static base::Ptr<T> From(std::span<const uint8_t> data, int32_t offset) {
    return base::Ptr<T>(std::static_pointer_cast<T>(Decode(base::TypeOf<T>(), data, offset)));
  }

  // The serializer of a record type.
  static Serialization::TeskSerializer& GetSerializer(const base::TypeDesc& type);
  static size_t SerializerCount();

 private:
  static std::shared_ptr<void> Decode(const base::TypeDesc& type, std::span<const uint8_t> data,
                                      int32_t offset);
};

// The base of the operation classes: each overrides OpType and nests its Request and Response
// records. The base's OpType, CreateHandler and Dispose are not implemented.
class BaseOperation : public IOperation {
 public:
  EType OpType() const override { throw base::NotImplemented(); }
  IOperationsManager* OpManager() const override { return m_operationManager; }
  void SetOpManager(IOperationsManager* manager) override { m_operationManager = manager; }
  base::Ptr<IOperationHandler> CreateHandler() override { throw base::NotImplemented(); }
  void Dispose() override { throw base::NotImplemented(); }

 private:
  IOperationsManager* m_operationManager = nullptr;
};

// One exchange with a fresh request and response record.
template <class T_REQUEST, class T_RESPONSE>
class BaseOperationHandler : public IOperationHandler {
 public:
  BaseOperationHandler() : m_request(base::New<T_REQUEST>()), m_response(base::New<T_RESPONSE>()) {}

  const base::Ptr<T_REQUEST>& Request() const { return m_request; }
  const base::Ptr<T_RESPONSE>& Response() const { return m_response; }

  virtual EOpRet OnStart() { return EOpRet::SUCCESS; }
  virtual EOpRet OnUpdate() { return EOpRet::SUCCESS; }
  virtual void OnEnd() {}
  void OnFauled(ReturnCode) override {}
  base::Ptr<OperationData> GetResponse() override { return m_response; }
  base::Ptr<OperationData> GetRequest() override { return m_request; }
  // Decodes the other side's record from `data[offset..end]`.
  virtual void ReadPeerData(std::span<const uint8_t> data, int32_t offset) = 0;

  // Decodes, then runs OnStart, which therefore sees the decoded record.
  EOpRet Start(std::span<const uint8_t> data, int32_t dataOffset) final {
    ReadPeerData(data, dataOffset);
    return OnStart();
  }
  EOpRet Update() { return OnUpdate(); }
  void End() { OnEnd(); }
  void Dispose() final {}

 protected:
  base::Ptr<T_REQUEST> m_request;
  base::Ptr<T_RESPONSE> m_response;
};

// The base of client-side handlers: the response is decoded as T_RESPONSE; the request keeps
// what the client put in it.
template <class T_REQUEST, class T_RESPONSE>
class ClBaseOperationHandler : public BaseOperationHandler<T_REQUEST, T_RESPONSE> {
 public:
  ClBaseOperationHandler(base::Ptr<T_REQUEST> request, base::Ptr<T_RESPONSE> response) {
    this->m_request = std::move(request);
    this->m_response = std::move(response);
  }

  void ReadPeerData(std::span<const uint8_t> data, int32_t offset) override {
    this->m_response = OperationData::From<T_RESPONSE>(data, offset);
  }
};

// The base of serving-side handlers: the request is decoded as the actual type of the current
// request record.
template <class T_REQUEST, class T_RESPONSE, class T_PEER>
class SvBaseOperationHandler : public BaseOperationHandler<T_REQUEST, T_RESPONSE> {
 public:
  explicit SvBaseOperationHandler(base::Ptr<T_PEER> peer) : m_peer(std::move(peer)) {}

  const base::Ptr<T_PEER>& Peer() const { return m_peer; }
  void SetPeer(base::Ptr<T_PEER> peer) { m_peer = std::move(peer); }

  void ReadPeerData(std::span<const uint8_t> data, int32_t offset) override {
    const base::TypeDesc& type = this->m_request->GetType();
    this->m_request = base::Cast<T_REQUEST>(OperationData::From(type, data, offset));
  }

 private:
  base::Ptr<T_PEER> m_peer;
};

}  // namespace MMO::Common
