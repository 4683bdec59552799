// The price of a job sheet line: the cost and the charge to the client of a quantity of a
// resource (a product) used on a job. The job sheet item window and the timesheet price
// their lines here, so that an item costs the same whichever window entered it. Main thread.
#pragma once

class CJob;
class CProduct;

struct JobLinePrice {
  double cost = 0, charge = 0;  // the line's extensions, in cents
};

// Cost: the product's cost price times the quantity. Charge, by the product's job pricing
// mode: 2 ("Apply Job Markup to Std Cost") and 3 ("Use Undiscounted Purchase Price") mark
// the cost up by the job's markup (the document's default markup for a job marked to use
// it, or without a job); any other mode takes the product's sell price at the price code
// of the job's client ('A' without a job) times the quantity, less the client's sale
// discount when the product gives one. job may be null.
JobLinePrice PriceJobLine(CProduct& product, CJob* job, double quantity);
