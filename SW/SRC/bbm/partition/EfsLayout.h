// The code-partition and file-system-region layout: image blocks 0 to the code
// size go to each socket's first good blocks, the file-system region from its
// image start block to the device block it must begin at (skipping bad blocks),
// and the image blocks between them are not programmed. The bad blocks below
// the file-system start must fit the padding between the two.
#pragma once
#include "bbm/BBMgr_Qualcomm.h"
#include "bbm/HostMem.h"
#include "bbm/partition/PartitionRefusal.h"

class EfsLayout : public BBMgr_Qualcomm {
 public:
  using BBMgr_Qualcomm::BBMgr_Qualcomm;

  void Initialize() override;
  int BlockNumTranslate(u32 blk, u32* phys) override;
  using BBMgr_Qualcomm::BlockNumTranslate;
  // The file-system region lands the shift from its image start to its device
  // start higher: the count keeps its last block, and the bad blocks allowed
  // above it, on the device.
  u32 NumBlocksProgGet() override;

  void MapBlocks();

  // ---- data, in declaration order -------------------------------------------
  u32 m_dwEfsImageStart = 1023;
  u32 m_dwEfsDeviceStart = 1023;
  u32 m_dwEfsPadding = 0;
  u32 m_dwEfsCodeSize = 900;
  const char* m_spec_func_efs_device_start = "EFS: Device Start block";
  const char* m_spec_func_efs_image_start = "EFS: Image Start block";
  const char* m_spec_func_efs_code_size = "EFS: Boot/Code Partition Size";
  HostMem<u32> m_dwBlockMap[4];

 protected:
  // The image blocks between the code partition and the region, [from, to),
  // continuing the code walk's physical cursor c and list position m.
  virtual void MapGap(int dut, u32 from, u32 to, u64& c, u32& m);
  // The padding check of each socket (a listed file-system start block fails
  // it first when it must be good); MapBlocks when no socket was lost.
  int CheckPaddingAndMap(bool start_must_be_good);
  // The layout (or a socket's map) was refused at Initialize: every socket
  // fails at power-up with the first refusal's text.
  bool Refused() const { return m_refusal.Refused(); }
  int RefuseLayout();

 private:
  partition_refusal::Refusal m_refusal;
};
