/*
 * Holds the process-wide store client and the searches by product id, one for building a
 * configuration and one for a controller's list. The client slot starts empty, so the persistent
 * data path is not asked for until a default store is needed.
 */
#include "platform/store/Store.h"

#include <filesystem>
#include <utility>

#include "engine/Application.h"
#include "platform/store/HeadlessStore.h"

namespace platform::store {

namespace {

std::shared_ptr<StoreClient>& Installed() {
  static std::shared_ptr<StoreClient> client;
  return client;
}

}  // namespace

ConfigurationBuilder& ConfigurationBuilder::AddProduct(const std::string& id, ProductType type,
                                                       StoreIds ids) {
  for (Entry& entry : m_products) {
    if (entry.id == id) {
      // Adding a, b and then a again keeps the order a, b, with the new type and ids for a.
      entry = Entry{id, type, std::move(ids)};
      return *this;
    }
  }
  m_products.push_back(Entry{id, type, std::move(ids)});
  return *this;
}

const Product* IStoreController::WithID(const std::string& id) const {
  // The result points into the controller's own list, so it must not outlive that list.
  for (const Product& product : products())
    if (product.definition.id == id) return &product;
  return nullptr;
}

void Store::Install(std::shared_ptr<StoreClient> client) {
  Installed() = std::move(client);
}

StoreClient& Store::Current() {
  std::shared_ptr<StoreClient>& client = Installed();
  // Without an installed store: the headless store over the persistent data folder.
  if (!client)
    client = std::make_shared<HeadlessStore>(
        std::filesystem::path(engine::Application::persistentDataPath()) / "store_purchases.json");
  return *client;
}

}  // namespace platform::store
