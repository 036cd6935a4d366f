// The public configuration's data module: its data is the open record CPublicConfig::o(). The first
// entry copies the record stored under "KDataPublicConfig" over the initial values; setData copies every
// member of the given object onto the record (null, undefined and false are ignored), saves the whole
// record and announces the given object on the bus as "KDataPublicConfig".
#pragma once

#include "kernel/CModuleBase.h"

class CDataPublicConfig : public CDataModuleBase {
  KESTROVE_CLASS(CDataPublicConfig, CDataModuleBase, "kestrove.data")
 public:
  static constexpr const char* KEY = "KDataPublicConfig";
  CDataPublicConfig() : CDataModuleBase("CDataPublicConfig") {}

  rt::Value getData(const rt::Value& params = nullptr) override;
  void setData(const rt::Value& data, const rt::Value& params = nullptr) override;

 protected:
  void onInit(const rt::Value& params) override;
};
