// The prompts shown when the player lacks energy, tickets, diamonds or coins for an action. Each tells
// what is missing in a text-table sentence; the energy prompt hands over to the shop's energy purchase,
// and only the diamond prompt offers a way out: the shop's recharge page (switching an open shop's main
// view to it, else entering the shop module on it).
#pragma once

class NoMoneyDialog {
 public:
  // The shop's energy purchase prompt, with the key "NO_ENERGY_TIP".
  static void popNoEnergyDialog();
  // A message box with the text of "NO_TICKET_TIP" / "NO_COIN_TIP".
  static void popNoTicketDialog();
  static void popNoCoinDialog();
  // A question with the text of "NO_DIAMOND_TIP": confirm goes to the recharge page, cancel only closes.
  static void popNoDiamondDialog();
  // The confirm function of the diamond prompt.
  static void goToRecharge();
};
